/*
 * Builds the Russian texts shown when a CSV file needs another dialect or turns out to hold binary
 * data. An offer passes through a chain of checks, each of which can end it with no value, and
 * only then are its first rows turned into the question. Both functions that take a path first
 * turn away workbook names by the same test. The misread test works on a table already in memory
 * and does not touch the file.
 */
#include "desktop/workbench/csv_dialect_offer.h"

#include "common/io/read_error.h"
#include "common/io/table_loader.h"
#include "desktop/dashboard/model/value_texts.h"

namespace trelmor::workbench {

namespace {

constexpr size_t kPreviewRows = 5;
constexpr size_t kPreviewLineChars = 110;

bool is_table_file(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.ends_with(".xlsx") || name.ends_with(".xls");
}

std::string described(const CsvDialect& dialect) {
  std::string text =
      dialect.encoding == CsvEncoding::Utf8 ? "кодировка UTF-8" : "кодировка Windows-1251";
  text += dialect.separator == '\t' ? ", разделитель — табуляция"
                                    : std::string(", разделитель «") + dialect.separator + "»";
  text += dialect.decimal == CsvDecimal::Comma ? ", десятичная запятая" : ", десятичная точка";
  return text;
}

// The line cut to about `limit` characters (code points), marked when cut.
std::string cut(const std::string& line, size_t limit) {
  size_t seen = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a cut falls on the
    // first byte of a character and never splits one.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    // With a limit of 3, "abcd" is cut at its fourth character to "abc…", while "abc" comes back
    // whole, without the mark.
    if (seen++ == limit) return line.substr(0, i) + "…";
  }
  return line;
}

std::string preview_text(const Table& table) {
  std::string text;
  std::string header;
  for (size_t c = 0; c < table.column_count(); ++c) header += (c ? " | " : "") + table.name(c).text;
  text += cut(header, kPreviewLineChars) + "\n";
  for (size_t r = 0; r < table.row_count(); ++r) {
    std::string line;
    for (size_t c = 0; c < table.column_count(); ++c)
      line += (c ? " | " : "") + dashboard::value_text(table.column(c).cell(r));
    text += cut(line, kPreviewLineChars) + "\n";
  }
  return text;
}

}  // namespace

std::optional<CsvDialectOffer> csv_dialect_offer(const std::filesystem::path& path) {
  if (is_table_file(path)) return std::nullopt;
  const CsvDialect dialect = suggested_csv_dialect(path);
  if (dialect.strict()) return std::nullopt;
  Table preview;
  try {
    preview = read_csv_preview(path, dialect, kPreviewRows);
  } catch (const ReadError&) {
    // A preview that fails with ReadError means there is nothing to offer; other exceptions reach
    // the caller.
    return std::nullopt;
  }
  // A single UTF-8 column shows no gain from the new separator. A single Windows-1251 column still
  // goes on, since the encoding alone can be the difference.
  if (preview.column_count() < 2 && dialect.encoding == CsvEncoding::Utf8) return std::nullopt;
  CsvDialectOffer offer{dialect, {}};
  offer.question = "Файл «" + path.filename().string() +
                   "» похож на таблицу, сохранённую табличным редактором: " + described(dialect) +
                   ".\n\nТак будут прочитаны его первые строки:\n\n" + preview_text(preview) +
                   "\nПрочитать файл так?";
  return offer;
}

bool looks_misread(const Table& table) {
  // The count is tested first, so name(0) is asked for only when a column exists.
  return table.column_count() == 1 && table.name(0).text.find_first_of(";\t") != std::string::npos;
}

std::optional<std::string> binary_csv_notice(const std::filesystem::path& path) {
  if (is_table_file(path)) return std::nullopt;
  const auto kind = binary_kind_of_file(path);
  if (!kind) return std::nullopt;
  const std::string name = "Файл «" + path.filename().string() + "»";
  // The blank in the searched text matters: "XLSX workbook" does not contain "XLS workbook", so it
  // falls through to the next test.
  if (kind->find("XLS workbook") != std::string::npos)
    return name +
           " — это книга Excel в формате XLS, а не текст CSV. Дайте ему окончание .xls, "
           "чтобы прочитать его как книгу.";
  if (kind->find("XLSX") != std::string::npos)
    return name +
           " — это книга Excel в формате XLSX (или другой ZIP-архив), а не текст CSV. "
           "Дайте ему окончание .xlsx, чтобы прочитать его как книгу.";
  return name + " содержит двоичные данные, а не текст CSV.";
}

}  // namespace trelmor::workbench
