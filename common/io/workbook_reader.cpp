#include "common/io/workbook_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/io/detail/file_descriptor.h"
#include "common/io/detail/formats.h"
#include "common/io/detail/stream_input.h"
#include "common/io/detail/xls_child_process.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

// Enough of a file's start to tell its kind (detect_workbook_format).
constexpr size_t kWorkbookHeadBytes = 8;

[[noreturn]] void refuse_unknown(std::string_view head, const std::string& source_name) {
  if (head.empty()) throw ReadError(source_name + ": the file is empty, not an Excel workbook");
  throw ReadError(source_name + ": the file is not an Excel workbook (neither XLSX nor XLS)");
}

// A pipe or a device can be read once only, and may never end: its head tells first whether
// it is a workbook at all (/dev/zero is not), then the rest is read within the deadline.
Table read_streamed_workbook(int fd, const std::string& source_name, const XlsChildLimits& limits) {
  StreamInputLimits stream;
  stream.deadline = limits.deadline;
  stream.head_bytes = kWorkbookHeadBytes;
  stream.check_head = [&](std::string_view head) {
    if (detect_workbook_format(head) == WorkbookFormat::Unknown) refuse_unknown(head, source_name);
  };
  return read_workbook_bytes(read_stream_input(fd, source_name, stream), source_name);
}

}  // namespace

Table read_workbook_bytes(std::string_view bytes, const std::string& source_name) {
  switch (detect_workbook_format(bytes)) {
    case WorkbookFormat::Xlsx: return read_xlsx_bytes(bytes, source_name);
    case WorkbookFormat::Xls: return read_xls_bytes(bytes, source_name);
    case WorkbookFormat::Unknown: break;
  }
  refuse_unknown(bytes, source_name);
}

Table read_workbook_file(const std::filesystem::path& path) {
  return read_workbook_file_within(path, XlsChildLimits{});
}

Table read_workbook_file_within(const std::filesystem::path& path, const XlsChildLimits& limits) {
  const std::string source_name = path.filename().string();
  // Not blocking: a pipe without a writer is then waited for within the deadline.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0)
    throw ReadError(source_name + ": cannot open the file (" + std::strerror(errno) + ")");
  struct stat info {};
  if (::fstat(file.get(), &info) != 0)
    throw ReadError(source_name + ": cannot open the file (" + std::strerror(errno) + ")");
  if (!S_ISREG(info.st_mode)) return read_streamed_workbook(file.get(), source_name, limits);
  char head[kWorkbookHeadBytes] = {};
  const ssize_t got = ::pread(file.get(), head, sizeof head, 0);
  if (got < 0)
    throw ReadError(source_name + ": cannot read the file (" + std::strerror(errno) + ")");
  const std::string_view bytes(head, static_cast<size_t>(got));
  switch (detect_workbook_format(bytes)) {
    case WorkbookFormat::Xlsx: return read_xlsx_file(path);
    case WorkbookFormat::Xls: return read_xls_in_child(file.get(), source_name, limits);
    case WorkbookFormat::Unknown: break;
  }
  refuse_unknown(bytes, source_name);
}

}  // namespace trelmor
