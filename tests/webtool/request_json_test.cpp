/*
 * Checks the request parser through both entry points: parse_request_json, and
 * parse_request_json_in_place, which may rewrite the body and hand back one input text as a span
 * into it. Well-formed documents are compared with what nlohmann's parser gives for the same text,
 * malformed ones with an exact message and byte position. Because the in-place call writes into
 * its argument, each such call gets a fresh copy from body_of, and the original text stays
 * available for the comparison.
 */
#include "webtool/server/request_json.h"

#include <gtest/gtest.h>

#include <vector>

namespace trelmor::web {
namespace {

using Json = nlohmann::ordered_json;

// An exact-size copy, so that the sanitizers catch any read past the body's end.
std::vector<char> body_of(std::string_view text) {
  return std::vector<char>(text.begin(), text.end());
}

// Gives the parser's message, or "no error" when the text is accepted, so an unexpected success
// shows up as a plain mismatch of strings. Any other exception type passes through and fails the
// test.
std::string error_of(std::string_view text) {
  try {
    parse_request_json(text);
  } catch (const RequestJsonError& e) {
    return e.what();
  }
  return "no error";
}

// The parser agrees with nlohmann's on well-formed documents...
TEST(RequestJson, ParsesLikeTheReferenceParser) {
  // 12345678901234567890 is above the signed 64-bit maximum but fits an unsigned one. The last
  // document has a byte order mark twice: the leading one is skipped, the one inside the text is
  // kept.
  const char* documents[] = {
      R"({"inputs": [null, true, false, 0, -1.5e3, "a\"b\\c\/d\n\t", [], {}]})",
      R"({"inputs": ["Юникод \u00e9 \ud83d\ude00", [["R", "V"]], 12345678901234567890]})",
      R"(  [ 1 , 2 ]  )",
      R"("data:text/csv;base64,QUJD")",
      R"({"a": 1, "a": 2, "b": {"a": [3]}})",
      "\xEF\xBB\xBF [\"\xEF\xBB\xBF\"]",
  };
  for (const char* text : documents) EXPECT_EQ(parse_request_json(text), Json::parse(text)) << text;
}

// ...and refuses what is not JSON, naming what is wrong and where.
TEST(RequestJson, RefusesMalformedTextAtItsByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "unexpected end at byte 0"},
      {"{", "expected a key at byte 1"},
      {R"({"inputs": [1,]})", "unexpected character at byte 14"},
      {R"({"a" 1})", "expected ':' at byte 5"},
      {"[1] [2]", "text after the value at byte 4"},
      {"nul", "unexpected character at byte 0"},
      {"01x", "malformed number at byte 0"},
      {"-", "malformed number at byte 0"},
      {R"({"inputs": ["data:,QU)", "unterminated text at byte 21"},
      {R"({"inputs": ["data:\)", "unterminated text at byte 19"},
      {R"({"inputs": ["data:\u00)", "short \\u escape at byte 20"},
      {R"({"inputs": ["data:\u00g0"]})", "bad \\u escape at byte 23"},
      {R"({"inputs": ["data:\x"]})", "bad escape at byte 20"},
      {"{\"inputs\": [\"da\tta\"]}", "control character in text at byte 16"},
      {"{\"inputs\": [\"d\xC3(\"]}", "text is not valid UTF-8 at byte 16"},
      {R"({"inputs": ["\ud800"]})", "lone surrogate at byte 19"},
      {R"({"inputs": ["\udc00\u0041"]})", "lone surrogate at byte 19"},
      {R"({"inputs": ["\ud800\u0041"]})", "lone surrogate at byte 25"},
      {R"({"inputs": ["data:,"])", "expected '}' at byte 21"},
      {std::string(130, '[') + std::string(130, ']'), "nesting too deep at byte 129"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(error_of(text), message) << text;
    std::vector<char> body = body_of(text);
    try {
      parse_request_json_in_place(body, 0);
      // Reached only if nothing was thrown; it records the failure and lets the loop go on to the
      // next case.
      ADD_FAILURE() << "accepted " << text;
    } catch (const RequestJsonError& e) {
      EXPECT_EQ(e.what(), message) << text;
    }
  }
  // The limit lies between 129 and 130 open brackets: the case above is refused at its 130th
  // bracket, which is byte 129.
  EXPECT_NO_THROW(parse_request_json(std::string(129, '[') + std::string(129, ']')));
}

// A body cut off anywhere is refused.
TEST(RequestJson, RefusesEveryTruncatedBody) {
  // The document is an object, so no shorter prefix of it is complete; a bare number such as 12
  // would not do, since its prefix 1 is valid JSON.
  const std::string text =
      R"({"inputs": ["data:text/csv;base64,QU\/JD\u0041", [1, {"k": null}], -2.5e1, true]})";
  // If the whole text were refused, the loop below would pass without showing anything about the
  // cuts.
  ASSERT_NO_THROW(parse_request_json(text));
  for (size_t size = 0; size < text.size(); ++size) {
    std::vector<char> body = body_of(text.substr(0, size));
    EXPECT_THROW(parse_request_json_in_place(body, 0), RequestJsonError) << size;
  }
}

// The text at the kept position of the last "inputs" list of a top-level object stays in the
// body, unescaped there; every other value is parsed as usual.
TEST(RequestJson, KeepsTheInputTextInTheBody) {
  struct Case {
    std::string text;
    size_t kept_input;
    std::optional<std::string> kept;
  };
  // Only a text standing directly at the kept position counts, not one inside a nested list there.
  // A later "inputs" replaces an earlier one even when it has nothing to keep: "first" followed by
  // [null] or 7 gives no kept text.
  const Case cases[] = {
      {R"({"inputs": ["data:,QUJD", "a.csv"]})", 0, "data:,QUJD"},
      {R"({"inputs": ["a\/b\\c\"d\n\u0041\u00e9\ud83d\ude00Ж", null]})", 0,
       "a/b\\c\"d\nA\u00e9\U0001F600Ж"},
      {" \n{ \"inputs\" :\r\n[\t\"x\" , 1 ] } ", 0, "x"},
      {R"({"inputs": [""]})", 0, ""},
      {R"({"inputs": [null, "second"]})", 1, "second"},
      {R"({"inp\u0075ts": ["spelt with an escape"]})", 0, "spelt with an escape"},
      {R"({"a": [1], "inputs": ["x"], "b": {"inputs": ["y"]}})", 0, "x"},
      {R"({"inputs": ["first"], "inputs": ["second"]})", 0, "second"},
      {R"({"inputs": ["first"], "inputs": [null]})", 0, std::nullopt},
      {R"({"inputs": ["first"], "inputs": 7})", 0, std::nullopt},
      {R"({"x": {"inputs": ["nested"]}, "inputs": [null]})", 0, std::nullopt},
      {R"({"inputs": [5, "t"]})", 0, std::nullopt},
      {R"({"inputs": [["x"], "t"]})", 0, std::nullopt},
      {R"({"inputs": {"0": "x"}})", 0, std::nullopt},
      {R"({"inputs": "x"})", 0, std::nullopt},
      {R"({"inputs": []})", 0, std::nullopt},
      {R"({"inputs": ["x"]})", 1, std::nullopt},
      {R"(["x"])", 0, std::nullopt},
      {R"("x")", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<char> body = body_of(c.text);
    const RequestJsonInPlace parsed = parse_request_json_in_place(body, c.kept_input);
    Json expected = Json::parse(c.text);
    if (c.kept) {
      ASSERT_TRUE(parsed.kept_text);
      const std::span<char> kept = *parsed.kept_text;
      EXPECT_EQ(std::string(kept.begin(), kept.end()), *c.kept);
      // The span must lie wholly inside the body, so it is usable only as long as the body is.
      EXPECT_TRUE(kept.data() >= body.data() &&
                  kept.data() + kept.size() <= body.data() + body.size());
      // The kept text does not appear in the document as well: its position holds null there.
      expected["inputs"][c.kept_input] = nullptr;
    } else {
      EXPECT_FALSE(parsed.kept_text);
    }
    EXPECT_EQ(parsed.document, expected);
  }
  std::vector<char> body = body_of(R"({"inputs": ["x"]})");
  EXPECT_FALSE(parse_request_json_in_place(body, std::nullopt).kept_text);
}

// Plain text is scanned eight bytes at a time: a byte that ends the plain run or needs the
// UTF-8 check is found at every offset within and across those words.
TEST(RequestJson, FindsSpecialBytesAtEveryOffset) {
  struct Special {
    std::string spelling;
    bool valid;
  };
  const Special specials[] = {
      {"\\\"", true},
      {"\\\\", true},
      {"\\u0416", true},
      {"\xC3\xA9", true},
      {"\xF0\x9F\x98\x80", true},
      {"\x7F", true},
      {" ", true},
      {"\x1F", false},
      {"\x01", false},
      {"\xFF", false},
      {"\xC3", false},
      {"\xED\xA0\x80", false},
  };
  for (const Special& special : specials) {
    // The filler is 19 bytes in all, so the special bytes start at 20 successive places, more than
    // two eight-byte words. At offset 19 the closing quote follows directly, so a lone \xC3 is
    // also tried as the last byte of the text.
    for (size_t offset = 0; offset < 20; ++offset) {
      const std::string text = R"({"inputs": [")" + std::string(offset, 'a') + special.spelling +
                               std::string(19 - offset, 'b') + R"("]})";
      SCOPED_TRACE(text);
      // Position 0 takes the route that leaves the text in the body, no position the route that
      // copies it into the document; both must judge the bytes alike.
      for (const std::optional<size_t> kept : {std::optional<size_t>(0), std::optional<size_t>()}) {
        std::vector<char> body = body_of(text);
        if (!special.valid) {
          EXPECT_THROW(parse_request_json_in_place(body, kept), RequestJsonError);
          continue;
        }
        const RequestJsonInPlace parsed = parse_request_json_in_place(body, kept);
        const Json reference = Json::parse(text)["inputs"][0];
        if (kept) {
          ASSERT_TRUE(parsed.kept_text);
          EXPECT_EQ(std::string(parsed.kept_text->begin(), parsed.kept_text->end()),
                    reference.get<std::string>());
        } else {
          EXPECT_EQ(parsed.document["inputs"][0], reference);
        }
      }
    }
  }
}

}  // namespace
}  // namespace trelmor::web
