/*
 * Feeds XML to expat and passes the events to an XmlHandler, with element names cut to their local
 * part. Exceptions must not cross expat's C code, so the callbacks store them in ParseState and
 * stop the parser, and check() throws them again once XML_Parse has returned. DTDs and entity
 * declarations are refused along the same path. Helpers for attribute lookup, quoting in messages
 * and string escapes complete it.
 */
#include "common/io/detail/xlsx_xml.h"

#include <expat.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "common/io/detail/xlsx_part_stream.h"
#include "common/io/read_error.h"
#include "common/text/utf8.h"

namespace trelmor {

namespace {

// One pass over the name: the part after the last ':'.
std::string_view local_name(const char* name) {
  const char* start = name;
  const char* p = name;
  for (; *p != '\0'; ++p)
    if (*p == ':') start = p + 1;
  return std::string_view(start, static_cast<size_t>(p - start));
}

// The callbacks reach this state as expat's user data. Once failure or refusal is set, later
// element and text events are ignored, so the handler sees nothing after its own exception.
struct ParseState {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  std::exception_ptr failure;
  const char* refusal = nullptr;
  bool stopped() const { return failure || refusal; }
};

void stop_with(ParseState& state, std::exception_ptr failure) {
  state.failure = std::move(failure);
  // XML_FALSE makes the stop final instead of resumable; XML_Parse then reports an error, which
  // leads check() to the stored failure.
  XML_StopParser(state.parser, XML_FALSE);
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<ParseState*>(data);
  if (state.stopped()) return;  // expat may still deliver a few events after a stop
  try {
    state.handler->on_start(local_name(name), attributes);
  } catch (...) {
    stop_with(state, std::current_exception());
  }
}

void XMLCALL on_end(void* data, const XML_Char* name) {
  auto& state = *static_cast<ParseState*>(data);
  if (state.stopped()) return;  // expat may still deliver a few events after a stop
  try {
    state.handler->on_end(local_name(name));
  } catch (...) {
    stop_with(state, std::current_exception());
  }
}

void XMLCALL on_text(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<ParseState*>(data);
  if (state.stopped()) return;  // expat may still deliver a few events after a stop
  try {
    state.handler->on_text(std::string_view(text, static_cast<size_t>(length)));
  } catch (...) {
    stop_with(state, std::current_exception());
  }
}

// Entity expansion is the lever of XML bombs; workbook parts never need a DTD.
void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto& state = *static_cast<ParseState*>(data);
  state.refusal = "a document type declaration (DTD) is not allowed";
  XML_StopParser(state.parser, XML_FALSE);
}

void XMLCALL on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
  auto& state = *static_cast<ParseState*>(data);
  state.refusal = "entity declarations are not allowed";
  XML_StopParser(state.parser, XML_FALSE);
}

struct ParserFree {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

// One expat parser set up for a workbook part, fed chunk by chunk.
class XmlPartParser {
 public:
  XmlPartParser(std::string context, XmlHandler& handler)
      : context_(std::move(context)), parser_(XML_ParserCreate(nullptr)) {
    if (!parser_) throw ReadError(context_ + ": out of memory for the XML parser");
    state_.parser = parser_.get();
    state_.handler = &handler;
    // expat keeps this address, so the object must stay where it was built while the parser is in
    // use.
    XML_SetUserData(parser_.get(), &state_);
    XML_SetElementHandler(parser_.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser_.get(), on_text);
    XML_SetStartDoctypeDeclHandler(parser_.get(), on_doctype);
    XML_SetEntityDeclHandler(parser_.get(), on_entity);
    XML_SetParamEntityParsing(parser_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  }

  void parse(const char* data, size_t bytes, bool last) {
    // expat takes the length as an int, so each piece must fit one; parse_xml_text() keeps its
    // pieces to 1 MiB.
    check(XML_Parse(parser_.get(), data, static_cast<int>(bytes), last ? XML_TRUE : XML_FALSE));
  }

 private:
  void check(XML_Status status) {
    if (status == XML_STATUS_OK) return;
    // The stored causes come first: after a stop, expat's own error says only that parsing was
    // aborted.
    if (state_.failure) std::rethrow_exception(state_.failure);
    if (state_.refusal) throw ReadError(context_ + ": " + state_.refusal);
    // expat counts lines from 1 but columns from 0, hence the + 1 on the column alone.
    throw ReadError(context_ + ": malformed XML at line " +
                    std::to_string(XML_GetCurrentLineNumber(parser_.get())) + ", column " +
                    std::to_string(XML_GetCurrentColumnNumber(parser_.get()) + 1) + ": " +
                    XML_ErrorString(XML_GetErrorCode(parser_.get())));
  }

  std::string context_;
  std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
  ParseState state_;
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const char* xml_attribute(const char** attributes, std::string_view name) {
  for (const char** a = attributes; a[0] != nullptr; a += 2) {
    const std::string_view full(a[0]);
    // A declaration such as xmlns:r has the local name "r" and would otherwise be taken for the
    // attribute r.
    if (full.starts_with("xmlns")) continue;
    if (local_name(a[0]) == name) return a[1];
  }
  return nullptr;
}

void parse_xml_part(ZipPartReader& reader, XmlHandler& handler) {
  XmlPartParser parser(reader.context(), handler);
  stream_part(reader, [&](std::string_view chunk) {
    // An empty chunk marks the end of the part and completes the parse.
    parser.parse(chunk.data(), chunk.size(), chunk.empty());
  });
}

void parse_xml_text(std::string_view document, const std::string& context, XmlHandler& handler) {
  constexpr size_t kPiece = size_t{1} << 20;
  XmlPartParser parser(context, handler);
  for (size_t at = 0; at < document.size(); at += kPiece)
    parser.parse(document.data() + at, std::min(kPiece, document.size() - at), false);
  // The end is a call of its own, so an empty document reaches expat too and fails as malformed.
  parser.parse(nullptr, 0, true);
}

std::string quote_excerpt(std::string_view text) {
  constexpr size_t kMax = 40;
  size_t cut = text.size();
  // The cut steps back over UTF-8 continuation bytes so that no character is split: with a
  // two-byte character at bytes 39 and 40, it moves from 40 to 39.
  if (cut > kMax) {
    cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string out;
  // Room for the two quotes and the three dots.
  out.reserve(cut + 5);
  out += '\'';
  out.append(text.substr(0, cut));
  if (cut < text.size()) out += "...";
  out += '\'';
  return out;
}

void decode_xml_string_escapes(std::string& text) {
  size_t at = text.find("_x");
  if (at == std::string::npos) return;
  std::string out(text, 0, at);
  while (at < text.size()) {
    // An escape is exactly seven bytes, "_x", four hex digits and "_": "_x000D_" becomes a
    // carriage return. Anything else is copied byte by byte.
    if (text.compare(at, 2, "_x") == 0 && at + 7 <= text.size() && text[at + 6] == '_') {
      unsigned cp = 0;
      bool hex = true;
      for (size_t i = at + 2; i < at + 6 && hex; ++i) {
        const int v = hex_value(text[i]);
        // A character that is not a hex digit gives -1 and spoils cp, but it also ends the loop,
        // and cp then goes unused.
        hex = v >= 0;
        cp = cp * 16 + static_cast<unsigned>(v);
      }
      if (hex) {
        append_utf8(out, cp);
        // Decoded output is not scanned again: in "_x005F_x000D_" the first seven bytes give "_"
        // and the rest is copied, which leaves the literal text "_x000D_".
        at += 7;
        continue;
      }
    }
    out += text[at++];
  }
  text = std::move(out);
}

}  // namespace trelmor
