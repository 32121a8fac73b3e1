#include <freexl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/io/detail/excel_dates.h"
#include "common/io/detail/sheet_table_builder.h"
#include "common/io/detail/xlsx_limits.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"

namespace trelmor {

namespace {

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

// A private copy of the bytes on disk, removed when this goes out of scope.
class TemporaryCopy {
 public:
  TemporaryCopy(std::string_view bytes, const std::string& source_name) {
    std::string pattern;
    try {
      pattern = (std::filesystem::temp_directory_path() / "trelmor-xls-XXXXXX").string();
    } catch (const std::filesystem::filesystem_error& e) {
      throw ReadError(source_name + ": cannot make a temporary copy for reading (" + e.what() +
                      ")");
    }
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
      throw ReadError(source_name + ": cannot make a temporary copy for reading (" +
                      std::strerror(errno) + ")");
    path_ = pattern;
    size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        remove();
        throw ReadError(source_name + ": cannot make a temporary copy for reading (" + reason +
                        ")");
      }
      written += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
      const std::string reason = std::strerror(errno);
      remove();
      throw ReadError(source_name + ": cannot make a temporary copy for reading (" + reason + ")");
    }
  }
  ~TemporaryCopy() { remove(); }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  void remove() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
  }
  std::filesystem::path path_;
};

void add_xls_cell(SheetTableBuilder& builder, uint32_t column, const FreeXL_CellValue& cell) {
  switch (cell.type) {
    case FREEXL_CELL_INT: builder.add_whole(column, cell.value.int_value); break;
    case FREEXL_CELL_DOUBLE: {
      // A whole value stored as a floating-point record is still a whole number, as in XLSX.
      const double v = cell.value.double_value;
      if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
        builder.add_whole(column, static_cast<int64_t>(v));
      else
        builder.add_fraction(column, v);
      break;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
      if (cell.value.text_value) builder.add_text(column, cell.value.text_value);
      break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
      if (!cell.value.text_value) break;
      if (const auto moment = parse_iso_datetime(cell.value.text_value))
        builder.add_datetime(column, *moment);
      else
        builder.add_text(column, cell.value.text_value);
      break;
    default: break;
  }
}

Table read_xls_path(const std::filesystem::path& path, const std::string& source_name) {
  const void* raw = nullptr;
  const int opened = freexl_open(path.c_str(), &raw);
  const std::unique_ptr<const void, HandleCloser> handle(raw);
  if (opened != FREEXL_OK) throw ReadError(source_name + ": " + describe_freexl_failure(opened));

  unsigned int password = 0;
  if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
      password == FREEXL_BIFF_OBFUSCATED)
    throw ReadError(source_name + ": the workbook is password-protected");
  if (const int rc = freexl_select_active_worksheet(handle.get(), 0); rc != FREEXL_OK)
    throw ReadError(source_name + ": the workbook has no worksheet");
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (const int rc = freexl_worksheet_dimensions(handle.get(), &rows, &columns); rc != FREEXL_OK)
    throw ReadError(source_name + ": " + describe_freexl_failure(rc));

  SheetTableBuilder builder(source_name, XlsxLimits{}.max_cells);
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue cell;
      if (const int rc = freexl_get_cell_value(handle.get(), r, c, &cell); rc != FREEXL_OK)
        throw ReadError(source_name + ": sheet cell " + column_letters(c) + std::to_string(r + 1) +
                        ": " + describe_freexl_failure(rc));
      add_xls_cell(builder, c, cell);
    }
    builder.end_row();
  }
  return builder.finish();
}

}  // namespace

Table read_xls_file(const std::filesystem::path& path) {
  return read_xls_path(path, path.filename().string());
}

Table read_xls_bytes(std::string_view bytes, const std::string& source_name) {
  const TemporaryCopy copy(bytes, source_name);
  return read_xls_path(copy.path(), source_name);
}

}  // namespace trelmor
