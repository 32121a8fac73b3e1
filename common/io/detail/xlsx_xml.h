#pragma once

#include <string>
#include <string_view>

#include "common/io/detail/xlsx_zip.h"

namespace trelmor {

// Receives the events of one XML part as it streams. Element and attribute names come
// without their namespace prefix ("x:c" arrives as "c"). A handler may throw; the parse
// stops and the exception reaches the caller of parse_xml_part.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // `attributes` is expat's array: name, value, name, value, ..., nullptr.
  virtual void on_start(std::string_view name, const char** attributes) = 0;
  virtual void on_end(std::string_view name) = 0;
  // Character data, possibly split into several pieces.
  virtual void on_text(std::string_view text) = 0;
};

// The value of the attribute with this name (prefix ignored, namespace declarations
// skipped), or nullptr.
const char* xml_attribute(const char** attributes, std::string_view name);

// Streams a part through expat into the handler, chunk by chunk. Documents with a DTD or
// entity declarations are refused; malformed XML is a ReadError naming the part, line and
// column.
void parse_xml_part(ZipPartReader& reader, XmlHandler& handler);
// The same for a whole document in memory; `context` starts the messages.
void parse_xml_text(std::string_view document, const std::string& context, XmlHandler& handler);

// Decodes the "_xHHHH_" escapes that spreadsheet XML uses for characters XML cannot hold
// (a literal "_x" is written "_x005F_x"), in place.
void decode_xml_string_escapes(std::string& text);

// A text from a file as quoted in a message: in single quotes, cut to at most 40 bytes at
// a character boundary ("..." marks the cut).
std::string quote_excerpt(std::string_view text);

}  // namespace trelmor
