#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/io/detail/xlsx_xml.h"

namespace trelmor {

// A handler's own quick reading of the markup it meets most often, offered first at each
// markup inside the root element.
class XmlShortcut {
 public:
  virtual ~XmlShortcut() = default;
  // `bytes` start at a '<' inside the open element named `open` (its full name) and run to
  // the end of what the scanner holds. Takes whole elements and texts that leave the same
  // elements open, after doing to the handler exactly what the scanner's events would have
  // done, and returns their length; or returns 0 without changing anything. What it takes
  // must be well-formed XML that the scanner itself would take.
  virtual size_t take(std::string_view bytes, std::string_view open) = 0;
};

// A quick scanner for the plain XML that spreadsheet writers produce: UTF-8, elements,
// attributes, text, the five predefined entities. It gives the handler the same events expat
// would (names without prefix, attributes as expat's array, text possibly in other pieces)
// and checks well-formedness as it goes. Anything outside that subset, and every fault, makes
// it decline: the caller then parses the document from the start with expat, which also
// words the error. So the scanner never reports an XML error of its own, and once it has
// declined it delivers nothing more.
class XmlFastScanner {
 public:
  explicit XmlFastScanner(XmlHandler& handler, XmlShortcut* shortcut = nullptr)
      : handler_(handler), shortcut_(shortcut) {}

  // The next piece of the document; false when the scanner declines. Exceptions of the
  // handler pass through.
  bool feed(std::string_view bytes);
  // The end of the document; false when the scanner declines.
  bool finish();

 private:
  enum class Step { Done, NeedMore, Decline };
  enum class Place { Start, Prolog, Content, Epilog };

  size_t scan(std::string_view bytes, bool last);
  Step scan_declaration(std::string_view bytes, size_t& at);
  Step scan_markup(std::string_view bytes, size_t& at);
  Step scan_start_tag(std::string_view bytes, size_t& at);
  Step scan_end_tag(std::string_view bytes, size_t& at);
  Step scan_text(std::string_view bytes, size_t& at, bool last);
  // The decoded form of `raw` (text or an attribute value): `raw` itself when it needs no
  // decoding, else a scratch string; false when it holds something the scanner does not take.
  bool decode(std::string_view raw, bool attribute, std::string_view& out);

  XmlHandler& handler_;
  XmlShortcut* shortcut_;
  Place place_ = Place::Start;
  bool declined_ = false;
  std::string carry_;  // the start of a token cut by the end of the last piece
  // Open elements, their full names one after another.
  std::string open_names_;
  std::vector<size_t> open_starts_;
  // Scratch for attributes: the decoded texts with their terminating NULs, and the array.
  std::string attribute_text_;
  std::vector<size_t> attribute_offsets_;
  std::vector<const char*> attributes_;
  std::vector<std::string_view> attribute_names_;
  std::string attribute_value_;
  std::string text_;
};

}  // namespace trelmor
