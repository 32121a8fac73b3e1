#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trelmor {

// How a CSV file is written. The strict dialect (UTF-8, comma, decimal point) is the reading
// rule; spreadsheets set to a Russian locale write Windows-1251, ';' and decimal commas.
enum class CsvEncoding { Utf8, Windows1251 };
enum class CsvDecimal { Point, Comma };

struct CsvDialect {
  CsvEncoding encoding = CsvEncoding::Utf8;
  char separator = ',';  // ',', ';' or '\t'
  CsvDecimal decimal = CsvDecimal::Point;

  bool strict() const {
    return encoding == CsvEncoding::Utf8 && separator == ',' && decimal == CsvDecimal::Point;
  }
  friend bool operator==(const CsvDialect&, const CsvDialect&) = default;
};

// The dialect a file's bytes suggest: Windows-1251 when the bytes are not UTF-8 anywhere; the
// separator among ';', tab and ',' that splits the first lines most consistently (outside
// quotes); decimal comma when, with another separator than ',', a field of the first lines
// is a number written with a comma.
CsvDialect detect_csv_dialect(std::string_view bytes);

// The file's text in the strict dialect: UTF-8 (a byte-order mark dropped), fields joined by
// commas and quoted where they need it, and with a decimal comma every field that is a number
// written with one (an optional sign, digits, one comma, digits, an optional exponent) gets a
// point instead. Throws ReadError naming `source_name` and the line for a byte that is no
// character of the encoding.
std::string to_strict_csv(std::string_view bytes, const CsvDialect& dialect,
                          const std::string& source_name);

// Whether the strict text holds a record after its header that is not blank: a strict read
// that gave no rows then dropped every data line for having more fields than the header.
bool has_records_after_header(std::string_view text);

// What a file that is no CSV text is, told from its first bytes: "an XLS workbook", "an XLSX
// workbook or another ZIP archive", "binary data"; nothing for what may be text.
std::optional<std::string> binary_file_kind(std::string_view head);

// Sets the part of `dialect` that a command-line option names: "--csv-encoding" (utf-8 or
// windows-1251), "--csv-separator" (',', ';', a tab character or "tab") or "--csv-decimal"
// (point or comma). Returns false for another option; throws std::invalid_argument with a
// message naming the option for a value it does not take.
bool set_csv_dialect_option(std::string_view option, std::string_view value, CsvDialect& dialect);

// The dialect in words, for messages: "Windows-1251, separator ';', decimal comma".
std::string describe_csv_dialect(const CsvDialect& dialect);
// The command-line options that read a file in this dialect, e.g.
// "--csv-encoding windows-1251 --csv-separator ';' --csv-decimal comma".
std::string csv_dialect_options(const CsvDialect& dialect);

}  // namespace trelmor
