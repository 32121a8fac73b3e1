#include <cstring>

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

size_t SheetHandler::take_cell(std::string_view bytes, size_t at) {
  PlainTag tag;
  at = read_plain_start_tag(bytes, at, "c", tag);
  if (at == 0) return 0;
  bool has_value = false;
  bool has_inline = false;
  std::string_view value;
  std::string_view inline_text;
  if (!tag.empty_element) {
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

  CellAttributes cell;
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
