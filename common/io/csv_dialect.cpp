/*
 * Guesses how the bytes of a CSV text are written and rewrites them as strict CSV: UTF-8, commas,
 * decimal points and LF line ends. Detection fills a CsvDialect from a sample, command-line
 * options can set its parts, and to_strict_csv takes the result as given, decoding first and only
 * then splitting into fields. Detection, rewriting and the check for records after the header all
 * split through walk_fields, so they agree on quotes and line ends. Nothing is kept between calls;
 * the functions share only constants.
 */
#include "common/io/csv_dialect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/io/read_error.h"
#include "common/text/utf8.h"

namespace trelmor {

namespace {

// Windows-1251 bytes 0x80..0xFF as code points; 0 marks 0x98, which names no character.
constexpr std::array<uint16_t, 128> kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string windows1251_to_utf8(std::string_view bytes, const std::string& source_name) {
  std::string out;
  // A first guess at the size: characters from the upper half of the table take two or three bytes
  // in UTF-8, and the string still grows if this falls short.
  out.reserve(bytes.size() + bytes.size() / 2);
  size_t line = 1;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Counts every LF, also one inside quotes, so the error names a line of the file and not a
    // record.
    if (byte == '\n') ++line;
    if (byte < 0x80) {
      out += c;
      continue;
    }
    const uint16_t cp = kWindows1251[byte - 0x80];
    if (cp == 0)
      throw ReadError(source_name + ": line " + std::to_string(line) +
                      ": byte 0x98 is no Windows-1251 character");
    append_utf8(out, cp);
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "-1234,5", "0,25", "1,5E+03": a number written with a decimal comma.
bool is_decimal_comma_number(std::string_view s) {
  // For "-1,5E+03", i passes the sign, stops at the comma at 2, at 'E' at 4, and ends at 8, the
  // size. Digits are required on both sides of the comma, so ",5" and "5," fail, and "1,5,6" fails
  // because i stops at the second comma. An accepted value thus holds exactly one comma, which
  // to_strict_csv relies on.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t int_start = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  if (i == int_start || i == s.size() || s[i] != ',') return false;
  const size_t frac_start = ++i;
  while (i < s.size() && is_digit(s[i])) ++i;
  if (i == frac_start) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t exp_start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == exp_start) return false;
  }
  return i == s.size();
}

// The fields of the records of `text`, quoting undone, one call of `field(value, quoted,
// last_in_record)` each; a record ends at LF or CRLF outside quotes.
template <typename Field>
void walk_fields(std::string_view text, char separator, Field field) {
  // One buffer serves all fields, so a callback must copy whatever it wants to keep after it
  // returns.
  std::string value;
  size_t i = 0;
  while (i < text.size()) {
    value.clear();
    bool quoted = false;
    // A quote opens a quoted field only as its first character; further on in unquoted text it is
    // an ordinary character.
    if (text[i] == '"') {
      quoted = true;
      ++i;
      // Separators and line breaks in here are part of the value. A quote that is never closed
      // takes in the rest of the text.
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
    }
    // Unquoted text, or what follows a closing quote up to the separator, is kept as it is.
    while (i < text.size() && text[i] != separator && text[i] != '\n' &&
           !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      value += text[i++];
    bool last = true;
    if (i < text.size() && text[i] == separator) {
      last = false;
      ++i;
      // A separator at the very end still opens one more, empty field.
      if (i == text.size()) {
        field(value, quoted, false);
        field(std::string(), false, true);
        return;
      }
    } else if (i < text.size()) {
      // The loop above stops at a CR only when an LF follows, so a CR here means two bytes to
      // skip.
      i += text[i] == '\r' ? 2 : 1;
    }
    field(value, quoted, last);
  }
}

bool needs_quotes(std::string_view value) {
  // A lone CR counts too: walk_fields keeps it inside a field, but CsvRecords ends a record there
  // unless it is quoted.
  return value.find_first_of(",\"\r\n") != std::string_view::npos;
}

// The field counts of the first records under `separator`, at most `records` of them.
std::vector<size_t> field_counts(std::string_view text, char separator, size_t records) {
  // The last element counts the record still being read. "a;b\n1;2\n" under ';' goes {0}, {2,0},
  // {2,2,0}, and the trailing 0 is dropped after the walk.
  std::vector<size_t> counts{0};
  walk_fields(text.substr(0, std::min<size_t>(text.size(), 64 * 1024)), separator,
              [&](const std::string&, bool, bool last) {
                // walk_fields cannot be stopped early, so fields after the wanted records are
                // passed over.
                if (counts.size() > records) return;
                ++counts.back();
                if (last) counts.push_back(0);
              });
  if (counts.back() == 0) counts.pop_back();
  if (counts.size() > records) counts.resize(records);
  return counts;
}

}  // namespace

CsvDialect detect_csv_dialect(std::string_view bytes) {
  CsvDialect dialect;
  // A sample may end inside a character: a bad sequence in its last three bytes is no sign.
  const size_t bad = find_invalid_utf8(bytes);
  if (bad != std::string_view::npos && bad + 3 < bytes.size())
    dialect.encoding = CsvEncoding::Windows1251;
  std::string_view text = bytes;
  // Left in place, the mark would stand before an opening quote, and the first field would not be
  // seen as quoted.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // The separator whose first line splits into the most fields, with every following line
  // of the sample splitting into as many (or at least into more than one field).
  size_t best_fields = 1;
  // The comma must come last, as its test below asks whether another separator has already won.
  // For "a;b\n1,5;2,5", ';' gives {2,2} and wins; ',' gives {1,3} and is passed over for its
  // single first field. On a tie the earlier separator stays.
  for (char separator : {';', '\t', ','}) {
    const std::vector<size_t> counts = field_counts(text, separator, 20);
    if (counts.empty() || counts.front() <= best_fields) continue;
    bool consistent = true;
    for (size_t n : counts) consistent = consistent && n == counts.front();
    // A comma also splits decimal commas; it wins only when nothing else splits the lines.
    if (consistent || separator == ',') {
      if (separator != ',' || best_fields == 1) {
        best_fields = counts.front();
        dialect.separator = separator;
      }
    }
  }
  if (dialect.separator != ',') {
    size_t records = 0;
    walk_fields(text.substr(0, std::min<size_t>(text.size(), 64 * 1024)), dialect.separator,
                [&](const std::string& value, bool, bool last) {
                  // Record 0 is the header, so the 20 records after it are looked at; one matching
                  // field is enough.
                  if (records > 0 && records <= 20 && is_decimal_comma_number(value))
                    dialect.decimal = CsvDecimal::Comma;
                  if (last) ++records;
                });
  }
  return dialect;
}

std::string to_strict_csv(std::string_view bytes, const CsvDialect& dialect,
                          const std::string& source_name) {
  std::string decoded;
  std::string_view text = bytes;
  if (dialect.encoding == CsvEncoding::Windows1251) {
    // The view points into `decoded`, which therefore has to live as long as `text` is used.
    decoded = windows1251_to_utf8(bytes, source_name);
    text = decoded;
  }
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  // Takes the value by copy because the decimal comma is replaced in it.
  walk_fields(text, dialect.separator, [&](std::string value, bool quoted, bool last) {
    // Done before the quoting test, so an unquoted 1,5 becomes 1.5 and needs no quotes.
    if (dialect.decimal == CsvDecimal::Comma && is_decimal_comma_number(value))
      value[value.find(',')] = '.';
    // A field quoted in the source stays quoted, which keeps "" distinct from an empty field.
    if (quoted || needs_quotes(value)) {
      out += '"';
      for (char c : value) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    } else {
      out += value;
    }
    // The last record gets an LF even if the source had none.
    out += last ? '\n' : ',';
  });
  return out;
}

bool has_records_after_header(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  size_t records = 0;
  size_t fields = 0;
  bool blank = true;
  bool found = false;
  walk_fields(text, ',', [&](const std::string& value, bool quoted, bool last) {
    if (found) return;
    ++fields;
    blank = blank && value.empty() && !quoted;
    if (!last) return;
    // A line with one empty, unquoted field is skipped, while a line "," has two fields and
    // counts. The first record counted is the header, so the second sets `found`.
    if (!(blank && fields == 1)) found = ++records > 1;
    fields = 0;
    blank = true;
  });
  return found;
}

std::optional<std::string> binary_file_kind(std::string_view head) {
  if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return "an XLS workbook";
  if (head.starts_with("PK\x03\x04")) return "an XLSX workbook or another ZIP archive";
  // The signatures are tested first, as such files can hold zero bytes as well and would get this
  // vaguer answer.
  if (head.substr(0, 4096).find('\0') != std::string_view::npos) return "binary data";
  return std::nullopt;
}

bool set_csv_dialect_option(std::string_view option, std::string_view value, CsvDialect& dialect) {
  // Always throws, so a refused value leaves `dialect` unchanged and never reaches the final
  // return.
  const auto refuse = [&](const char* takes) {
    throw std::invalid_argument(std::string(option) + " takes " + takes + ", not \"" +
                                std::string(value) + "\"");
  };
  if (option == "--csv-encoding") {
    if (value == "utf-8" || value == "UTF-8")
      dialect.encoding = CsvEncoding::Utf8;
    else if (value == "windows-1251" || value == "cp1251")
      dialect.encoding = CsvEncoding::Windows1251;
    else
      refuse("utf-8 or windows-1251");
  } else if (option == "--csv-separator") {
    if (value == "," || value == ";" || value == "\t")
      dialect.separator = value[0];
    else if (value == "tab")
      dialect.separator = '\t';
    else
      refuse("',', ';' or a tab (\"tab\")");
  } else if (option == "--csv-decimal") {
    if (value == "point")
      dialect.decimal = CsvDecimal::Point;
    else if (value == "comma")
      dialect.decimal = CsvDecimal::Comma;
    else
      refuse("point or comma");
  } else {
    return false;
  }
  return true;
}

std::string describe_csv_dialect(const CsvDialect& dialect) {
  std::string text = dialect.encoding == CsvEncoding::Utf8 ? "UTF-8" : "Windows-1251";
  text += dialect.separator == '\t' ? ", separator tab"
                                    : std::string(", separator '") + dialect.separator + "'";
  text += dialect.decimal == CsvDecimal::Comma ? ", decimal comma" : ", decimal point";
  return text;
}

std::string csv_dialect_options(const CsvDialect& dialect) {
  std::string options = "--csv-encoding ";
  options += dialect.encoding == CsvEncoding::Utf8 ? "utf-8" : "windows-1251";
  options += " --csv-separator ";
  // The quotes keep a shell from taking ';' as the end of the command; a tab is spelled as the
  // word set_csv_dialect_option accepts.
  options += dialect.separator == '\t' ? "tab" : std::string("'") + dialect.separator + "'";
  options += " --csv-decimal ";
  options += dialect.decimal == CsvDecimal::Comma ? "comma" : "point";
  return options;
}

}  // namespace trelmor
