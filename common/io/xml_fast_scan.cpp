/*
 * Scans the common subset of XML in pieces of any size and reports start tags, end tags and text
 * to a handler. feed() runs scan() over each piece and carries a token cut at its end into the
 * next call; finish() must follow the last piece to settle what is left. The position moves from
 * Start through Prolog and Content to Epilog, and the names of open elements are kept to match end
 * tags. Anything outside the subset makes the scanner decline for good, but events already
 * delivered are not taken back.
 */
#include "common/io/detail/xml_fast_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/io/detail/xml_chars.h"

namespace trelmor {

namespace {

using xml_chars::is_name_char;
using xml_chars::is_name_start;
using xml_chars::is_space;
using xml_chars::kSpecial;

// A token cut by the end of a piece waits for the next one; past this size the scanner
// leaves the document to expat rather than scan the growing start again and again.
constexpr size_t kMaxCarry = size_t{16} << 20;
// The duplicate check compares each new attribute with all earlier ones, so this also bounds that
// work.
constexpr size_t kMaxAttributes = 64;
// What of a new piece is first copied behind a cut token: most tokens are far shorter.
constexpr size_t kFirstBorrow = 256;

// Cuts at the last colon: "x:row" gives "row". The tag scanners refuse names that end in a colon,
// so the result is not empty there.
std::string_view local_part(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The character of a predefined entity reference starting at `at` ("&amp;"), with its
// length; 0 for anything else (character references included: expat takes those).
char predefined_entity(std::string_view text, size_t at, size_t& length) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& [reference, character] : kEntities) {
    if (text.compare(at, reference.size(), reference) == 0) {
      length = reference.size();
      return character;
    }
  }
  return 0;
}

// `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` and its shorter forms; other
// declarations (another encoding, version or spelling) are left to expat.
bool plain_declaration(std::string_view inner) {
  // `next_name` is the first entry still allowed, so names may be left out but not repeated or put
  // out of order. After version it is 1; a standalone that follows directly moves it past encoding
  // to 2, and then to 3, where nothing more is accepted.
  static constexpr std::string_view kNames[] = {"version", "encoding", "standalone"};
  size_t i = 0;
  size_t next_name = 0;
  for (;;) {
    const size_t gap = i;
    while (i < inner.size() && inner[i] == ' ') ++i;
    if (i == inner.size()) return next_name > 0;
    if (i == gap) return false;
    const size_t equals = inner.find('=', i);
    if (equals == std::string_view::npos || equals + 1 >= inner.size()) return false;
    // A space before the equals sign stays in the name, which then matches no entry, so that
    // spelling is declined.
    const std::string_view name = inner.substr(i, equals - i);
    const char quote = inner[equals + 1];
    if (quote != '"' && quote != '\'') return false;
    const size_t close = inner.find(quote, equals + 2);
    if (close == std::string_view::npos) return false;
    const std::string_view value = inner.substr(equals + 2, close - equals - 2);
    i = close + 1;
    while (next_name < 3 && kNames[next_name] != name) {
      if (next_name == 0) return false;  // the version comes first
      ++next_name;
    }
    if (next_name == 3) return false;
    bool accepted = false;
    if (next_name == 0)
      accepted = value == "1.0";
    else if (next_name == 1)
      accepted = value == "UTF-8" || value == "utf-8";
    else
      accepted = value == "yes" || value == "no";
    if (!accepted) return false;
    ++next_name;
  }
}

}  // namespace

// Returns false once the scanner has declined, and on every later call. Complete tokens are
// reported before it returns; `bytes` need not live longer, because the unfinished rest is copied
// into the carry.
bool XmlFastScanner::feed(std::string_view bytes) {
  if (declined_) return false;
  size_t from = 0;
  if (!carry_.empty()) {
    // The carry is what the last piece ended in, a token cut short. Only as much of this
    // piece is copied behind it as completes that token, not the whole piece; while the
    // token stays incomplete nothing was delivered, and a doubled part is scanned again.
    const size_t held = carry_.size();
    // Borrows as much as is already held, but at least kFirstBorrow and never more than the piece.
    // Doubling it on each retry keeps the repeated scans in proportion to the token's length.
    size_t borrow = std::min(bytes.size(), std::max<size_t>(held, kFirstBorrow));
    carry_.append(bytes.substr(0, borrow));
    for (;;) {
      const size_t used = scan(carry_, false);
      if (declined_) return false;
      // The held bytes are all used up, so scanning can go on in the piece itself. With `<c r="A1`
      // held (8 bytes) and `"><v>` borrowed, 13 bytes are used and the piece continues at 13 - 8 =
      // 5. Borrowed bytes that were not used are still in the piece, so clearing the carry loses
      // nothing.
      if (used > 0 && used >= held) {
        from = used - held;
        carry_.clear();
        break;
      }
      // Either the piece is exhausted, or the scan stopped inside the held bytes. The latter
      // happens when a byte order mark and `<` are held: the mark is consumed once the next byte
      // comes, but the tag after it may still be cut.
      if (used > 0 || borrow == bytes.size()) {
        // Taken as a whole: the rest of the piece behind the carry.
        carry_.append(bytes.substr(borrow));
        const size_t more = scan(std::string_view(carry_).substr(used), false);
        if (declined_) return false;
        carry_.erase(0, used + more);
        if (carry_.size() > kMaxCarry) declined_ = true;
        return !declined_;
      }
      const size_t grown = std::min(bytes.size(), borrow * 2);
      carry_.append(bytes.substr(borrow, grown - borrow));
      borrow = grown;
    }
  }
  const size_t used = scan(bytes.substr(from), false);
  if (declined_) return false;
  carry_.assign(bytes.substr(from + used));
  if (carry_.size() > kMaxCarry) declined_ = true;
  return !declined_;
}

// Text at the very end has no `<` after it to complete it, so a newline behind the root's end tag
// waits in the carry until here. Ending anywhere but in the Epilog means that the root is missing
// or still open, and declines.
bool XmlFastScanner::finish() {
  if (declined_) return false;
  const size_t used = scan(carry_, true);
  if (used != carry_.size() || place_ != Place::Epilog) declined_ = true;
  carry_.clear();
  return !declined_;
}

// Returns how many bytes were used up by complete tokens. A token that is cut or declined leaves
// `at` at its first byte, so feed() can scan it again from there. With `last` set no more bytes
// will come, and a cut token counts as declined.
size_t XmlFastScanner::scan(std::string_view bytes, bool last) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t next = at;
    Step step;
    if (place_ == Place::Start) {
      step = scan_declaration(bytes, next);
    } else if (bytes[at] == '<') {
      // The shortcut gets the innermost open element's name with its prefix and returns the bytes
      // it took, 0 to leave them to the normal path. Neither the open names nor the place is
      // updated for what it takes, so it must stop with the same element still open.
      if (shortcut_ && !open_starts_.empty()) {
        const std::string_view open = std::string_view(open_names_).substr(open_starts_.back());
        if (const size_t taken = shortcut_->take(bytes.substr(at), open)) {
          at += taken;
          continue;
        }
      }
      step = scan_markup(bytes, next);
    } else {
      step = scan_text(bytes, next, last);
    }
    if (step == Step::NeedMore && last) step = Step::Decline;
    if (step == Step::Decline) declined_ = true;
    if (step != Step::Done) break;
    at = next;
  }
  return at;
}

// Takes an optional byte order mark and an optional declaration. With neither it uses no bytes but
// still moves on to Prolog, which is what lets the loop in scan() proceed.
XmlFastScanner::Step XmlFastScanner::scan_declaration(std::string_view bytes, size_t& at) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  static constexpr std::string_view kOpen = "<?xml";
  const std::string_view rest = bytes.substr(at);
  // Whether `rest` could still become `expected` once more bytes come.
  const auto cut_short = [&](std::string_view from, std::string_view expected) {
    return from.size() < expected.size() && expected.starts_with(from);
  };
  size_t i = 0;
  if (cut_short(rest, kBom)) return Step::NeedMore;
  if (rest.starts_with(kBom)) i = kBom.size();
  if (cut_short(rest.substr(i), "<?xml ")) return Step::NeedMore;
  if (rest.substr(i).starts_with(kOpen)) {
    // Without the space this may be another processing instruction, such as `<?xml-stylesheet`.
    if (rest.size() <= i + kOpen.size() || rest[i + kOpen.size()] != ' ') return Step::Decline;
    const size_t close = rest.find("?>", i);
    // An accepted declaration is short, so one still open after 256 bytes is not worth waiting
    // for.
    if (close == std::string_view::npos) return rest.size() > 256 ? Step::Decline : Step::NeedMore;
    if (!plain_declaration(rest.substr(i + kOpen.size(), close - i - kOpen.size())))
      return Step::Decline;
    i = close + 2;
  }
  at += i;
  place_ = Place::Prolog;
  return Step::Done;
}

XmlFastScanner::Step XmlFastScanner::scan_markup(std::string_view bytes, size_t& at) {
  if (at + 1 >= bytes.size()) return Step::NeedMore;
  const char kind = bytes[at + 1];
  if (kind == '/') return scan_end_tag(bytes, at);
  // Comments, CDATA sections, processing instructions and document types go to expat.
  if (kind == '!' || kind == '?') return Step::Decline;
  return scan_start_tag(bytes, at);
}

// No event is sent until the whole tag has been read, so a tag cut by the end of a piece can be
// scanned again without reporting it twice.
XmlFastScanner::Step XmlFastScanner::scan_start_tag(std::string_view bytes, size_t& at) {
  if (place_ == Place::Epilog) return Step::Decline;  // a second root element
  const size_t size = bytes.size();
  size_t i = at + 1;
  if (!is_name_start(bytes[i])) return Step::Decline;
  while (i < size && is_name_char(bytes[i])) ++i;
  // The name may go on in the next piece: `<ro` could become `<row`.
  if (i == size) return Step::NeedMore;
  const std::string_view name = bytes.substr(at + 1, i - at - 1);
  if (name.back() == ':') return Step::Decline;

  attribute_text_.clear();
  attribute_offsets_.clear();
  attribute_names_.clear();
  bool empty = false;
  for (;;) {
    const size_t gap = i;
    while (i < size && is_space(bytes[i])) ++i;
    if (i == size) return Step::NeedMore;
    if (bytes[i] == '>') {
      ++i;
      break;
    }
    if (bytes[i] == '/') {
      if (i + 1 == size) return Step::NeedMore;
      if (bytes[i + 1] != '>') return Step::Decline;
      i += 2;
      empty = true;
      break;
    }
    // `i == gap` means no white space came before this attribute, as in `a="1"b="2"`, which XML
    // does not allow.
    if (i == gap || !is_name_start(bytes[i])) return Step::Decline;
    const size_t name_at = i;
    while (i < size && is_name_char(bytes[i])) ++i;
    if (i == size) return Step::NeedMore;
    const std::string_view attribute = bytes.substr(name_at, i - name_at);
    if (attribute.back() == ':') return Step::Decline;
    while (i < size && is_space(bytes[i])) ++i;
    if (i == size) return Step::NeedMore;
    if (bytes[i] != '=') return Step::Decline;
    ++i;
    while (i < size && is_space(bytes[i])) ++i;
    if (i == size) return Step::NeedMore;
    const char quote = bytes[i];
    if (quote != '"' && quote != '\'') return Step::Decline;
    const void* close = std::memchr(bytes.data() + i + 1, quote, size - i - 1);
    if (!close) return Step::NeedMore;
    const size_t close_at = static_cast<size_t>(static_cast<const char*>(close) - bytes.data());
    const std::string_view raw = bytes.substr(i + 1, close_at - i - 1);
    i = close_at + 1;

    for (std::string_view seen : attribute_names_)
      if (seen == attribute) return Step::Decline;  // expat's "duplicate attribute"
    if (attribute_names_.size() == kMaxAttributes) return Step::Decline;
    attribute_names_.push_back(attribute);
    // Offsets are stored rather than pointers because appending may move the buffer. `r="A1"
    // s="2"` is laid out as r, A1, s, 2, each closed by a NUL, with offsets 0, 2, 5 and 7.
    attribute_offsets_.push_back(attribute_text_.size());
    attribute_text_.append(attribute);
    attribute_text_.push_back('\0');
    attribute_offsets_.push_back(attribute_text_.size());
    std::string_view value;
    // The decoded value may lie in a scratch string that the next attribute overwrites, so it is
    // copied at once.
    if (!decode(raw, true, value)) return Step::Decline;
    attribute_text_.append(value);
    attribute_text_.push_back('\0');
  }

  // The buffer no longer grows, so pointers into it now hold. They alternate name and value and
  // end in a null pointer, the form expat passes to its start handler; the next start tag
  // overwrites them.
  attributes_.clear();
  for (size_t offset : attribute_offsets_) attributes_.push_back(attribute_text_.data() + offset);
  attributes_.push_back(nullptr);
  at = i;
  place_ = Place::Content;
  handler_.on_start(local_part(name), attributes_.data());
  // An empty element is never pushed. If nothing else is open it was the root, and the document's
  // content ends with it.
  if (empty) {
    handler_.on_end(local_part(name));
    if (open_starts_.empty()) place_ = Place::Epilog;
  } else {
    // Open names stand end to end in one string: `<row><c>` gives "rowc" with starts 0 and 3, so
    // the innermost name runs from the last start to the end.
    open_starts_.push_back(open_names_.size());
    open_names_.append(name);
  }
  return Step::Done;
}

XmlFastScanner::Step XmlFastScanner::scan_end_tag(std::string_view bytes, size_t& at) {
  const size_t size = bytes.size();
  size_t i = at + 2;
  while (i < size && is_name_char(bytes[i])) ++i;
  const size_t name_end = i;
  while (i < size && is_space(bytes[i])) ++i;
  if (i == size) return Step::NeedMore;
  if (bytes[i] != '>' || open_starts_.empty()) return Step::Decline;
  const std::string_view name = bytes.substr(at + 2, name_end - at - 2);
  const size_t open_at = open_starts_.back();
  // Compares names with their prefixes, so `</row>` does not close `<x:row>`, although the handler
  // would see the same name.
  if (std::string_view(open_names_).substr(open_at) != name) return Step::Decline;
  open_starts_.pop_back();
  open_names_.resize(open_at);
  at = i + 1;
  if (open_starts_.empty()) place_ = Place::Epilog;
  // `name` points into the input, not into the open names, so it is still valid after they were
  // shortened.
  handler_.on_end(local_part(name));
  return Step::Done;
}

// Waits for the next `<` so that a run of text reaches the handler in one call, even when it spans
// several pieces.
XmlFastScanner::Step XmlFastScanner::scan_text(std::string_view bytes, size_t& at, bool last) {
  const void* lt = std::memchr(bytes.data() + at, '<', bytes.size() - at);
  if (!lt && !last) return Step::NeedMore;
  const size_t end =
      lt ? static_cast<size_t>(static_cast<const char*>(lt) - bytes.data()) : bytes.size();
  const std::string_view raw = bytes.substr(at, end - at);
  if (place_ != Place::Content) {
    // Outside the root element only white space may stand, and expat passes none of it on.
    for (char c : raw)
      if (!is_space(c)) return Step::Decline;
    at = end;
    return Step::Done;
  }
  std::string_view text;
  if (!decode(raw, false, text)) return Step::Decline;
  at = end;
  handler_.on_text(text);
  return Step::Done;
}

// Resolves entities and checks characters; false means that expat has to take over. Without
// special bytes `out` points at `raw` itself and nothing is copied. Otherwise it points at a
// scratch string, valid until the next call of the same kind: "a&lt;b" becomes "a<b".
bool XmlFastScanner::decode(std::string_view raw, bool attribute, std::string_view& out) {
  size_t i = 0;
  while (i < raw.size() && !kSpecial[static_cast<unsigned char>(raw[i])]) ++i;
  if (i == raw.size()) {
    out = raw;
    return true;
  }
  std::string& scratch = attribute ? attribute_value_ : text_;
  scratch.assign(raw.substr(0, i));
  while (i < raw.size()) {
    const char c = raw[i];
    const auto byte = static_cast<unsigned char>(c);
    if (!kSpecial[byte]) {
      scratch.push_back(c);
      ++i;
    } else if (byte >= 0x80) {
      const size_t length = xml_chars::character_length(raw, i);
      if (length == 0) return false;
      scratch.append(raw.substr(i, length));
      i += length;
    } else if (c == '&') {
      size_t length = 0;
      const char character = predefined_entity(raw, i, length);
      if (character == 0) return false;
      scratch.push_back(character);
      i += length;
    } else if (c == ']') {
      // XML forbids this sequence in text, while a single `]` is ordinary.
      if (!attribute && raw.compare(i, 3, "]]>") == 0) return false;
      scratch.push_back(c);
      ++i;
    } else if (!attribute && (c == '\n' || c == '\t')) {
      // Attribute values would have these normalised to spaces, and carriage returns are
      // normalised everywhere: those go to expat.
      scratch.push_back(c);
      ++i;
    } else {
      return false;  // '<' in an attribute value, a carriage return or another control
    }
  }
  out = scratch;
  return true;
}

}  // namespace trelmor
