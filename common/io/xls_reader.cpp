/*
 * Holds the work done inside the reader process and the two entry points that the calling program
 * uses. The child limits its own resources, walks the first worksheet with FreeXL and gathers
 * encoded cells in one buffer, which goes to standard output in pieces as rows end. A failure
 * travels in that same stream as a reason, and the process ends through _exit. The entry points
 * only hand an open file or a block of bytes to the code that starts the child.
 */
#include <fcntl.h>
#include <freexl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "common/io/detail/descriptor_io.h"
#include "common/io/detail/file_descriptor.h"
#include "common/io/detail/sheet_table_builder.h"
#include "common/io/detail/xls_cell_stream.h"
#include "common/io/detail/xls_child_process.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"

namespace trelmor {

namespace {

// Also used for failures that FreeXL did not report itself, such as a file that cannot be opened
// or a failed allocation, so these read the same to the user.
std::string describe_freexl_failure(int code) {
  switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "cannot open the file";
    case FREEXL_INSUFFICIENT_MEMORY: return "not enough memory to read the workbook";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
      return "not a readable XLS workbook: the compound file holds no workbook stream "
             "(a password-protected XLSX file is stored this way)";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
      return "the workbook's text uses an unsupported or invalid character encoding";
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_ILLEGAL_RK_VALUE:
    case FREEXL_ILLEGAL_CELL_ROW_COL:
      return "not a readable XLS workbook: the workbook stream is damaged";
    default:
      return "not a readable XLS workbook: the file is damaged or truncated (freexl error " +
             std::to_string(code) + ")";
  }
}

struct HandleCloser {
  void operator()(const void* handle) const { freexl_close(handle); }
};

void add_xls_cell(XlsCellEncoder& out, uint32_t column, const FreeXL_CellValue& cell) {
  switch (cell.type) {
    case FREEXL_CELL_INT: out.whole(column, cell.value.int_value); break;
    case FREEXL_CELL_DOUBLE: {
      // A whole value stored as a floating-point record is still a whole number, as in XLSX.
      const double v = cell.value.double_value;
      // The bound lies just under 2^53 (9007199254740992), so a whole double that passes is exact
      // and fits int64_t. 3.0 leaves as the whole number 3, while 3.5, 1e16 and a NaN leave as
      // fractions.
      if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
        out.whole(column, static_cast<int64_t>(v));
      else
        out.fraction(column, v);
      break;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
      // A cell without text writes nothing, like the types that fall to the default case.
      if (cell.value.text_value) out.text(column, cell.value.text_value);
      break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
      // FreeXL hands dates over as text, so they are passed on as text but marked as dates.
      if (cell.value.text_value) out.date(column, cell.value.text_value);
      break;
    default: break;
  }
}

// Encodes the first worksheet of the workbook at `path`; the reason when it cannot. Large
// sheets leave through `flush` row by row.
std::optional<std::string> encode_first_sheet(const char* path, XlsCellEncoder& out,
                                              const std::function<void()>& flush) {
  const void* raw = nullptr;
  const int opened = freexl_open(path, &raw);
  // Takes the handle before the result is checked, so one set by a failed open is closed too;
  // unique_ptr skips a null one.
  const std::unique_ptr<const void, HandleCloser> handle(raw);
  if (opened != FREEXL_OK) return describe_freexl_failure(opened);

  unsigned int password = 0;
  if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
      password == FREEXL_BIFF_OBFUSCATED)
    return "the workbook is password-protected";
  // The dimensions and cell values below are those of the selected sheet, so this has to come
  // first.
  if (const int rc = freexl_select_active_worksheet(handle.get(), 0); rc != FREEXL_OK)
    return "the workbook has no worksheet";
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (const int rc = freexl_worksheet_dimensions(handle.get(), &rows, &columns); rc != FREEXL_OK)
    return describe_freexl_failure(rc);

  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue cell;
      // One unreadable cell gives up the whole sheet. Rows count from 0 here and from 1 in the
      // message, so r = 4 is reported as row 5.
      if (const int rc = freexl_get_cell_value(handle.get(), r, c, &cell); rc != FREEXL_OK)
        return "sheet cell " + column_letters(c) + std::to_string(r + 1) + ": " +
               describe_freexl_failure(rc);
      add_xls_cell(out, c, cell);
    }
    // Written for a row without cells as well, so the rows after it keep their places.
    out.row_end();
    flush();
  }
  // Reached only after the last row; a sheet given up earlier leaves without this mark.
  out.sheet_end();
  return std::nullopt;
}

// Sets the soft and the hard limit alike, so the soft one cannot simply be raised again later.
void limit_resource(int resource, uint64_t value) {
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  ::setrlimit(resource, &limit);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace

void run_xls_reader_child(uint64_t cpu_seconds, uint64_t address_space_bytes) {
  limit_resource(RLIMIT_CORE, 0);  // a crash on a damaged file leaves no core file behind
  if (cpu_seconds > 0) {
    // SIGXCPU at the soft limit, SIGKILL a second later should it be caught.
    const rlimit limit{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds + 1)};
    ::setrlimit(RLIMIT_CPU, &limit);
  }
  // Zero means no limit. AddressSanitizer reserves a huge range of addresses for its shadow
  // memory, so a build with it could not run under this limit.
  if (address_space_bytes > 0 && !kUnderAddressSanitizer)
    limit_resource(RLIMIT_AS, address_space_bytes);

  XlsCellEncoder out;
  bool written = true;
  // Holds rows back until 65536 bytes have gathered; a smaller sheet leaves in the final write.
  // After a failed write nothing more is sent, but the buffer is still emptied, so it does not
  // grow with the sheet.
  const auto flush = [&] {
    if (out.bytes().size() < (1u << 16)) return;
    written = written && write_all(STDOUT_FILENO, out.bytes());
    out.bytes().clear();
  };
  try {
    if (const auto reason = encode_first_sheet("/proc/self/fd/0", out, flush)) {
      // Drops the rows not yet sent, perhaps with a half-encoded last one. What went out before
      // ended at a row end, so the failure follows whole rows.
      out.bytes().clear();
      out.failure(*reason);
    }
  } catch (const std::bad_alloc&) {
    out.bytes().clear();
    out.failure(describe_freexl_failure(FREEXL_INSUFFICIENT_MEMORY));
  }
  // Sends what flush held back, or the failure. Status 3 tells the parent that the stream is cut
  // short; it takes a table only with status 0.
  written = written && write_all(STDOUT_FILENO, out.bytes());
  ::_exit(written ? 0 : 3);
}

Table read_xls_file(const std::filesystem::path& path) {
  const std::string source_name = path.filename().string();
  // Not blocking: a pipe without a writer is then waited for within the reader's deadline.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0)
    throw ReadError(source_name + ": " + describe_freexl_failure(FREEXL_FILE_NOT_FOUND));
  return read_xls_in_child(file.get(), source_name);
}

Table read_xls_bytes(std::string_view bytes, const std::string& source_name) {
  return read_xls_bytes_in_child(bytes, source_name);
}

}  // namespace trelmor
