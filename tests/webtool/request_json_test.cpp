#include "webtool/server/request_json.h"

#include <gtest/gtest.h>

namespace trelmor::web {
namespace {

using Json = nlohmann::ordered_json;

// The parser agrees with nlohmann's on well-formed documents...
TEST(RequestJson, ParsesLikeTheReferenceParser) {
  const char* documents[] = {
      R"({"inputs": [null, true, false, 0, -1.5e3, "a\"b\\c\/d\n\t", [], {}]})",
      R"({"inputs": ["Юникод \u00e9 \ud83d\ude00", [["R", "V"]], 12345678901234567890]})",
      R"(  [ 1 , 2 ]  )",
      R"("data:text/csv;base64,QUJD")",
  };
  for (const char* text : documents) EXPECT_EQ(parse_request_json(text), Json::parse(text)) << text;
}

// ...and refuses what is not JSON.
TEST(RequestJson, RefusesMalformedText) {
  const std::string deep(200, '[');
  const std::string documents[] = {
      "", "{", R"({"inputs": [1,]})", R"({"a" 1})", "[1] [2]", "nul", "01x", "\"open", "\"tab\there\"",
      "\"\\x\"", "\"\\ud800\"", "\"\\udc00\\u0041\"", "\"\xff\"", "\"\\u12\"", "-", deep + std::string(200, ']'),
  };
  for (const std::string& text : documents) EXPECT_THROW(parse_request_json(text), RequestJsonError) << text;
}

}  // namespace
}  // namespace trelmor::web
