#include <array>
#include <cstring>

#include "common/io/detail/xlsx_sheet.h"
#include "common/io/detail/xlsx_sheet_handler.h"
#include "common/io/detail/xml_chars.h"
#include "common/io/detail/xml_plain_tag.h"

// The usual worksheet is row after row of `<c r="B2" s="1" t="s"><v>7</v></c>`, or
// `<c t="inlineStr"><is><t>text</t></is></c>`. The quick scanner would take these apart into
// events with attribute arrays; here they are read straight from the bytes. Anything else (a
// formula, rich text, a reference in a value, a cell cut by the end of the bytes) is left to
// the scanner, which then sees the same bytes from the same point.

namespace trelmor {

namespace {

constexpr std::array<bool, 256> letters_and_digits() {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kLetterOrDigit = letters_and_digits();

bool starts(std::string_view bytes, size_t at, std::string_view token) {
  return bytes.size() - at >= token.size() &&
         std::memcmp(bytes.data() + at, token.data(), token.size()) == 0;
}

size_t skip_white(std::string_view bytes, size_t at) {
  // The scanner passes such text on; outside a value the handler drops it. Carriage returns
  // make it decline, so they stop the shortcut too.
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\t')) ++at;
  return at;
}

// `<v ...>text</v>` (or `t`) at `at`, without further markup inside; the position after it.
size_t take_text_element(std::string_view bytes, size_t at, char name, std::string_view& text) {
  const char bare[] = {'<', name, '>'};
  if (starts(bytes, at, std::string_view(bare, 3))) {
    at += 3;
  } else {
    PlainTag tag;
    at = read_plain_start_tag(bytes, at, std::string_view(&name, 1), tag);
    if (at == 0 || tag.empty_element) return 0;
  }
  const size_t length = plain_text_length(bytes, at);
  if (length == std::string_view::npos) return 0;
  text = bytes.substr(at, length);
  at += length;
  // plain_text_length stopped at a '<'.
  if (bytes.size() - at < 4 || bytes[at + 1] != '/' || bytes[at + 2] != name ||
      bytes[at + 3] != '>')
    return 0;
  return at + 4;
}

}  // namespace

bool SheetHandler::ready_for_cells() const {
  return in_row_ && !in_cell_ && !in_inline_ && phonetic_depth_ == 0 && target_ == nullptr;
}

size_t SheetHandler::take(std::string_view bytes, std::string_view open) {
  if (open != "row") return 0;
  size_t taken = 0;
  for (;;) {
    const size_t at = skip_white(bytes, taken);
    size_t next = 0;
    if (starts(bytes, at, "<c") && ready_for_cells())
      next = take_cell(bytes, at);
    else if (starts(bytes, at, "</row>") && target_ == nullptr)
      next = take_row_turn(bytes, at + 6);
    if (next == 0) return taken;
    taken = next;
  }
}

size_t SheetHandler::take_usual_cell_tag(std::string_view bytes, size_t at, CellAttributes& cell,
                                         bool& empty_element) const {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* p = begin + at + 2;  // past "<c"
  // A value of ASCII letters and digits, up to its closing '"'.
  const auto value = [&](std::optional<std::string_view>& out) {
    const char* const start = p;
    while (p < end && kLetterOrDigit[static_cast<unsigned char>(*p)]) ++p;
    if (p == end || *p != '"') return false;
    out = std::string_view(start, static_cast<size_t>(p - start));
    ++p;
    return true;
  };
  const auto attribute = [&](char name, std::optional<std::string_view>& out) {
    if (end - p < 5 || p[0] != ' ' || p[1] != name || p[2] != '=' || p[3] != '"') return true;
    p += 4;
    return value(out);
  };
  if (!attribute('r', cell.r) || !attribute('s', cell.s) || !attribute('t', cell.t)) return 0;
  if (p < end && *p == '>') {
    empty_element = false;
    return static_cast<size_t>(p + 1 - begin);
  }
  if (end - p >= 2 && p[0] == '/' && p[1] == '>') {
    empty_element = true;
    return static_cast<size_t>(p + 2 - begin);
  }
  return 0;
}

size_t SheetHandler::take_cell(std::string_view bytes, size_t at) {
  CellAttributes cell;
  bool empty_element = false;
  if (const size_t after = take_usual_cell_tag(bytes, at, cell, empty_element)) {
    at = after;
    // The reference read here when it is plainly in range; else as the scanner's path would.
    const std::string_view r = cell.r.value_or(std::string_view());
    size_t i = 0;
    uint32_t column = 0;
    while (i < r.size() && i < 3 && r[i] >= 'A' && r[i] <= 'Z')
      column = column * 26 + static_cast<uint32_t>(r[i++] - 'A' + 1);
    uint32_t row = 0;
    const size_t digits_at = i;
    while (i < r.size() && i - digits_at < 7 && r[i] >= '0' && r[i] <= '9')
      row = row * 10 + static_cast<uint32_t>(r[i++] - '0');
    if (i == r.size() && digits_at > 0 && i > digits_at && column <= kSheetColumnLimit &&
        row >= 1 && row <= kSheetRowLimit) {
      cell.r_read = true;
      cell.r_column = column - 1;
      cell.r_row = row;
    }
  } else {
    PlainTag tag;
    at = read_plain_start_tag(bytes, at, "c", tag);
    if (at == 0) return 0;
    empty_element = tag.empty_element;
    for (size_t i = 0; i < tag.count; ++i) {
      const PlainTag::Attribute& a = tag.attributes[i];
      if (a.name.size() != 1) continue;
      switch (a.name[0]) {
        case 'r': cell.r = a.value; break;
        case 't': cell.t = a.value; break;
        case 's': cell.s = a.value; break;
        default: break;
      }
    }
  }
  bool has_value = false;
  bool has_inline = false;
  std::string_view value;
  std::string_view inline_text;
  if (!empty_element) {
    if (starts(bytes, at, "<v")) {
      at = take_text_element(bytes, at, 'v', value);
      has_value = true;
    } else if (starts(bytes, at, "<is>")) {
      at = take_text_element(bytes, at + 4, 't', inline_text);
      if (at == 0 || !starts(bytes, at, "</is>")) return 0;
      at += 5;
      has_inline = true;
    }
    if (at == 0 || !starts(bytes, at, "</c>")) return 0;
    at += 4;
  }

  start_cell(cell);
  deliver_cell(has_value, has_inline, value, inline_text);
  return at;
}

size_t SheetHandler::take_row_turn(std::string_view bytes, size_t at) {
  // The white space between the rows reaches no value: the caller made sure of that.
  at = skip_white(bytes, at);
  PlainTag tag;
  at = read_plain_start_tag(bytes, at, "row", tag);
  if (at == 0 || tag.empty_element) return 0;
  // The row number as xml_attribute finds it: by local name, namespace declarations passed.
  std::optional<std::string_view> r;
  for (size_t i = 0; i < tag.count && !r; ++i) {
    const std::string_view name = tag.attributes[i].name;
    if (name.starts_with("xmlns")) continue;
    const size_t colon = name.rfind(':');
    if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == "r")
      r = tag.attributes[i].value;
  }
  on_end("row");
  if (in_sheet_data_) start_row(r);
  return at;
}

}  // namespace trelmor
