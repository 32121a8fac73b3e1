#include "common/io/workbook_reader.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/io/detail/formats.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

[[noreturn]] void refuse_unknown(std::string_view head, const std::string& source_name) {
  if (head.empty()) throw ReadError(source_name + ": the file is empty, not an Excel workbook");
  throw ReadError(source_name + ": the file is not an Excel workbook (neither XLSX nor XLS)");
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
  const std::string source_name = path.filename().string();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReadError(source_name + ": cannot open the file (" + std::strerror(errno) + ")");
  char head[8] = {};
  in.read(head, sizeof head);
  const std::string_view bytes(head, static_cast<size_t>(in.gcount()));
  in.close();
  switch (detect_workbook_format(bytes)) {
    case WorkbookFormat::Xlsx: return read_xlsx_file(path);
    case WorkbookFormat::Xls: return read_xls_file(path);
    case WorkbookFormat::Unknown: break;
  }
  refuse_unknown(bytes, source_name);
}

}  // namespace trelmor
