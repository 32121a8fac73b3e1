/*
 * Parses a JSON body by recursive descent over a buffer that it rewrites as it goes.
 * Parser::document() starts at parse_value(), which picks the object, array, string, number or
 * literal reader by the first character; these share the position pos_ and report errors through
 * fail(). Strings are unescaped in the buffer itself and then copied into the document, except for
 * the one kept text, which is handed back as a span of the buffer. One entry point works on a
 * private copy, the other on the caller's bytes.
 */
#include "webtool/server/request_json.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "common/text/utf8.h"

namespace trelmor::web {

namespace {

using Json = nlohmann::ordered_json;

// Bounds the recursion of parse_value(), parse_object() and parse_array(), and with it the stack
// that one body can use.
constexpr int kMaxDepth = 128;

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any of the 8 bytes of `word` ends a run of plain text in a string: a quote, a
// backslash or a control character (below 0x20).
bool ends_plain_run(uint64_t word) {
  // A zero byte minus 1 borrows and sets its high bit, while ~w drops bytes that had it set
  // before. A quote, 0x22, becomes 0 by the XOR below and so yields 0x80. A borrow can mark a
  // higher byte wrongly, but only above a real hit, so the answer for the whole word stays right.
  const auto has_zero_byte = [](uint64_t w) { return (w - kOnes) & ~w & kHighBits; };
  // The same trick with 0x20 subtracted; bytes from 0x80 up, which are parts of UTF-8 sequences,
  // are masked out by ~word.
  const uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighBits;
  return (has_zero_byte(word ^ (kOnes * '"')) | has_zero_byte(word ^ (kOnes * '\\')) |
          below_space) != 0;
}

// Good for one document() call, since pos_ and the kept text are never reset as a whole. The
// buffer must outlive the parser and any kept text taken from it.
class Parser {
 public:
  Parser(std::span<char> text, std::optional<size_t> kept_input)
      : text_(text), kept_input_(kept_input) {}

  RequestJsonInPlace document() {
    // A byte order mark before the value is allowed, as nlohmann allows it.
    if (std::string_view(text_.data(), text_.size()).starts_with("\xEF\xBB\xBF")) pos_ = 3;
    Json value = parse_value(0);
    skip_blanks();
    if (pos_ != text_.size()) fail("text after the value");
    return {std::move(value), kept_text_};
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw RequestJsonError(what + " at byte " + std::to_string(pos_));
  }

  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  bool next_is(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  bool take(char c) {
    skip_blanks();
    if (next_is(c)) {
      ++pos_;
      return true;
    }
    return false;
  }

  void expect(char c) {
    if (!take(c)) fail(std::string("expected '") + c + "'");
  }

  // Reads one value and leaves pos_ just after it. `kept_position` matters only if the value turns
  // out to be an array; other kinds ignore it.
  Json parse_value(int depth, std::optional<size_t> kept_position = std::nullopt) {
    if (depth > kMaxDepth) fail("nesting too deep");
    skip_blanks();
    if (pos_ >= text_.size()) fail("unexpected end");
    const char c = text_[pos_];
    if (c == '{') return parse_object(depth);
    if (c == '[') return parse_array(depth, kept_position);
    if (c == '"') return Json(as_string(parse_string()));
    if (literal("true")) return true;
    if (literal("false")) return false;
    if (literal("null")) return nullptr;
    return parse_number();
  }

  bool literal(std::string_view word) {
    if (std::string_view(text_.data() + pos_, text_.size() - pos_).substr(0, word.size()) != word)
      return false;
    pos_ += word.size();
    return true;
  }

  Json parse_object(int depth) {
    ++pos_;
    Json object = Json::object();
    if (take('}')) return object;
    do {
      skip_blanks();
      if (!next_is('"')) fail("expected a key");
      std::string key = as_string(parse_string());
      expect(':');
      // Of repeated keys the last one counts, and so does only its kept text.
      const bool inputs = depth == 0 && kept_input_ && key == "inputs";
      // With position 0 kept, {"inputs":["a"],"inputs":5} ends with no kept text, as the second
      // value replaces the first.
      if (inputs) kept_text_.reset();
      object[std::move(key)] = parse_value(depth + 1, inputs ? kept_input_ : std::nullopt);
    } while (take(','));
    expect('}');
    return object;
  }

  Json parse_array(int depth, std::optional<size_t> kept_position) {
    ++pos_;
    Json array = Json::array();
    if (take(']')) return array;
    do {
      skip_blanks();
      // An empty kept_position equals no index. The null pushed here keeps the later elements at
      // their own indexes; a value other than a string at this position is parsed as usual.
      if (kept_position == array.size() && next_is('"')) {
        kept_text_ = parse_string();
        array.push_back(nullptr);
      } else {
        array.push_back(parse_value(depth + 1));
      }
    } while (take(','));
    expect(']');
    return array;
  }

  // Only gathers the characters a number may consist of; nlohmann then judges the grammar, so "01"
  // and "1-2" fail there, as does a number too large for a double.
  Json parse_number() {
    const size_t start = pos_;
    while (pos_ < text_.size() &&
           std::string_view("+-0123456789.eE").find(text_[pos_]) != std::string_view::npos)
      ++pos_;
    // Any character that starts no value ends up here, such as the ] after the last comma in [1,].
    if (pos_ == start) fail("unexpected character");
    try {
      return Json::parse(std::string_view(text_.data() + start, pos_ - start));
    } catch (const Json::exception&) {
      // Back to the start, so that the error names where the number begins.
      pos_ = start;
      fail("malformed number");
    }
  }

  unsigned hex4() {
    if (pos_ + 4 > text_.size()) fail("short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        fail("bad \\u escape");
    }
    return value;
  }

  // Writes the code point as UTF-8 at `out`, which the escape just read lies beyond: an escape
  // of 6 characters (12 for a surrogate pair) becomes at most 3 bytes (4).
  void put_utf8(size_t& out, unsigned cp) {
    const auto put = [&](unsigned byte) { text_[out++] = static_cast<char>(byte); };
    if (cp < 0x80) {
      put(cp);
    } else if (cp < 0x800) {
      put(0xC0 | (cp >> 6));
      put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      put(0xE0 | (cp >> 12));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    } else {
      put(0xF0 | (cp >> 18));
      put(0x80 | ((cp >> 12) & 0x3F));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    }
  }

  // Moves pos_ past the plain characters that follow it, eight at a time where it can.
  // Returns whether any of them is outside ASCII.
  bool skip_plain_run() {
    const char* const data = text_.data();
    // Collects the OR of the bytes passed, so one test of the high bits at the end tells whether
    // any was outside ASCII.
    uint64_t seen = 0;
    while (pos_ + 8 <= text_.size()) {
      uint64_t word;
      std::memcpy(&word, data + pos_, 8);
      if (ends_plain_run(word)) break;
      seen |= word;
      pos_ += 8;
    }
    // Finishes the last few bytes, or finds the exact end within the word that stopped the loop
    // above; that word was not added to `seen`.
    while (pos_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(data[pos_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      seen |= c;
      ++pos_;
    }
    return (seen & kHighBits) != 0;
  }

  static std::string as_string(std::span<const char> text) {
    return std::string(text.data(), text.size());
  }

  // The text of the string at pos_, unescaped within the body; it starts where the string's
  // characters start and is never longer than they are.
  std::span<char> parse_string() {
    ++pos_;  // the opening quote
    const size_t start = pos_;
    size_t out = pos_;
    while (true) {
      const size_t run_start = pos_;
      const bool beyond_ascii = skip_plain_run();
      const std::string_view run(text_.data() + run_start, pos_ - run_start);
      if (beyond_ascii && find_invalid_utf8(run) != std::string_view::npos)
        fail("text is not valid UTF-8");
      // Until the first escape, `out` equals run_start and nothing moves. In a\nb the escape
      // shrinks from two bytes to one, so the b moves down by one; memmove is needed because the
      // ranges may overlap.
      if (out != run_start) std::memmove(text_.data() + out, run.data(), run.size());
      out += run.size();
      if (pos_ >= text_.size()) fail("unterminated text");
      const char c = text_[pos_++];
      if (c == '"') return text_.subspan(start, out - start);
      // A run stops only at a quote, a backslash or a control character, so what is left here is
      // the last.
      if (c != '\\') fail("control character in text");
      if (pos_ >= text_.size()) fail("unterminated text");
      switch (text_[pos_++]) {
        case '"': text_[out++] = '"'; break;
        case '\\': text_[out++] = '\\'; break;
        case '/': text_[out++] = '/'; break;
        case 'b': text_[out++] = '\b'; break;
        case 'f': text_[out++] = '\f'; break;
        case 'n': text_[out++] = '\n'; break;
        case 'r': text_[out++] = '\r'; break;
        case 't': text_[out++] = '\t'; break;
        case 'u': {
          unsigned cp = hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (!literal("\\u")) fail("lone surrogate");
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("lone surrogate");
          }
          put_utf8(out, cp);
          break;
        }
        default: fail("bad escape");
      }
    }
  }

  std::span<char> text_;
  size_t pos_ = 0;
  std::optional<size_t> kept_input_;
  std::optional<std::span<char>> kept_text_;
};

}  // namespace

// The parser writes into its text, so it gets a copy. The copy may go afterwards, as the document
// owns its strings and no text is kept.
nlohmann::ordered_json parse_request_json(std::string_view text) {
  std::string copy(text);
  return Parser(copy, std::nullopt).document().document;
}

// The kept text points into `body`, which must stay alive and unchanged while it is used. After an
// exception `body` may be partly rewritten.
RequestJsonInPlace parse_request_json_in_place(std::span<char> body,
                                               std::optional<size_t> kept_input) {
  return Parser(body, kept_input).document();
}

}  // namespace trelmor::web
