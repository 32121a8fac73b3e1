#include "common/io/table_loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "common/io/csv_reader.h"
#include "common/io/detail/file_bytes.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "common/text/utf8.h"

namespace trelmor {

namespace {

// The first bytes of a file, for telling what it is; empty when it cannot be read.
std::string file_head(const std::filesystem::path& path, size_t bytes) {
  std::string head(bytes, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::read(fd, head.data() + got, bytes - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  return head;
}

constexpr size_t kSampleBytes = 64 * 1024;

Table read_strict_csv(const std::filesystem::path& path) {
  // A workbook or an archive named as CSV may even pass as text: its signature tells.
  const std::string signature = file_head(path, 8);
  if (const auto kind = binary_file_kind(signature); kind && kind != "binary data")
    throw ReadError(file_display_name(path) + ": the file is " + *kind +
                    ", not CSV text; a workbook is read when its name ends in .xlsx or .xls");
  Table table;
  try {
    table = read_csv_file(path);
  } catch (const ReadError&) {
    // A workbook or an archive named as CSV fails on its first bytes: say what it is.
    if (const auto kind = binary_kind_of_file(path))
      throw ReadError(file_display_name(path) + ": the file is " + *kind +
                      ", not CSV text; a workbook is read when its name ends in .xlsx or .xls");
    throw;
  }
  if (table.row_count() > 0) return table;
  const std::string head = file_head(path, kSampleBytes);
  if (!has_records_after_header(head)) return table;
  const CsvDialect seen = detect_csv_dialect(head);
  throw ReadError(file_display_name(path) +
                  ": every data line has more fields than the header, so no row was read; the "
                  "file seems to be written as " +
                  describe_csv_dialect(seen) + " (read it so with " + csv_dialect_options(seen) +
                  ")");
}

}  // namespace

Table load_table_file(const std::filesystem::path& path, const CsvDialect& dialect) {
  // The ending decides, exactly and case-sensitively: "data.XLSX" is read as CSV.
  const std::string name = path.filename().string();
  if (name.ends_with(".xlsx") || name.ends_with(".xls")) return read_workbook_file(path);
  if (dialect.strict()) return read_strict_csv(path);
  const FileBytes file(path);
  if (const auto kind = binary_file_kind(file.bytes().substr(0, 4096)))
    throw ReadError(file.name() + ": the file is " + *kind + ", not CSV text");
  return read_csv_text(to_strict_csv(file.bytes(), dialect, file.name()), file.name());
}

Table read_csv_preview(const std::filesystem::path& path, const CsvDialect& dialect,
                       size_t records) {
  const FileBytes file(path);
  std::string_view sample = file.bytes().substr(0, kSampleBytes);
  // Whole lines only; a quoted field running past the sample's end is cut either way.
  if (sample.size() < file.bytes().size() && sample.rfind('\n') != std::string_view::npos)
    sample = sample.substr(0, sample.rfind('\n') + 1);
  Table table = read_csv_text(to_strict_csv(sample, dialect, file.name()), file.name());
  if (table.row_count() <= records) return table;
  std::vector<uint32_t> first(records);
  for (size_t i = 0; i < records; ++i) first[i] = static_cast<uint32_t>(i);
  return table.take_rows(first);
}

std::optional<std::string> binary_kind_of_file(const std::filesystem::path& path) {
  return binary_file_kind(file_head(path, 4096));
}

CsvDialect suggested_csv_dialect(const std::filesystem::path& path) {
  try {
    const FileBytes file(path);
    if (binary_file_kind(file.bytes().substr(0, 4096))) return {};
    // The encoding from the whole file, since its first lines may be plain ASCII.
    CsvDialect dialect = detect_csv_dialect(file.bytes().substr(0, kSampleBytes));
    dialect.encoding = find_invalid_utf8(file.bytes()) == std::string_view::npos
                           ? CsvEncoding::Utf8
                           : CsvEncoding::Windows1251;
    return dialect;
  } catch (const ReadError&) {
    return {};
  }
}

}  // namespace trelmor
