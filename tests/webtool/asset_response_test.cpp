/*
 * Checks how a request for an embedded page file is answered: status, headers and body. The first
 * two tests pass a small asset table of their own, so each expected tag and body is known exactly.
 * The last test uses the assets built into the program and follows the links in its page. Header
 * checks go through one lookup helper that tells an absent header from an empty one.
 */
#include "webtool/page/asset_response.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <regex>
#include <string>

namespace trelmor::web {
namespace {

// Compares names exactly, including case, and returns the first match.
std::optional<std::string> header(const AssetResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers)
    if (key == name) return value;
  return std::nullopt;
}

// The first asset has a gzip variant and long caching; the second has neither, its empty last text
// meaning no variant. The quotes inside the tags are part of the ETag value.
const std::array<EmbeddedAsset, 2> kAssets{{
    {"/assets/app.js", "/assets/app.0123456789.js", "text/javascript; charset=utf-8", true,
     "\"abc\"", "plain bytes", "gzip bytes"},
    {"/", "/", "text/html; charset=utf-8", false, "\"def\"", "<html>", ""},
}};
constexpr const char* kApp = "/assets/app.0123456789.js";
// 31536000 seconds are 365 days. Such long caching suits a name that contains a content hash,
// since changed content gets a new name.
constexpr std::string_view kLong = "public, max-age=31536000, immutable";

TEST(AssetResponse, ChoosesVariantStatusAndHeaders) {
  struct Case {
    const char* path;
    const char* accept_encoding;
    const char* if_none_match;
    int status;
    std::optional<std::string> encoding;
    std::string etag;
    std::string_view body;
  };
  // A quality of zero or an unreadable one rules gzip out, and an explicit gzip entry outweighs
  // "*". The gzip variant has its own tag, "abc-gzip". A 304 has an empty body and no
  // Content-Encoding; a weak W/ prefix still matches, but a mere beginning such as "ab" does not.
  const Case cases[] = {
      {kApp, "gzip, deflate, br", "", 200, "gzip", "\"abc-gzip\"", "gzip bytes"},
      {kApp, "", "", 200, std::nullopt, "\"abc\"", "plain bytes"},
      {kApp, "br, deflate", "", 200, std::nullopt, "\"abc\"", "plain bytes"},
      {kApp, "gzip;q=0", "", 200, std::nullopt, "\"abc\"", "plain bytes"},
      {kApp, "gzip; q=0.000, br", "", 200, std::nullopt, "\"abc\"", "plain bytes"},
      {kApp, "GZIP;Q=0.8", "", 200, "gzip", "\"abc-gzip\"", "gzip bytes"},
      {kApp, "x-gzip", "", 200, "gzip", "\"abc-gzip\"", "gzip bytes"},
      {kApp, "*", "", 200, "gzip", "\"abc-gzip\"", "gzip bytes"},
      {kApp, "*;q=0.5, gzip;q=0", "", 200, std::nullopt, "\"abc\"", "plain bytes"},
      {kApp, "gzip;q=nonsense", "", 200, std::nullopt, "\"abc\"", "plain bytes"},
      // The client's copy is current only when it is the variant that would be sent.
      {kApp, "gzip", "\"abc-gzip\"", 304, std::nullopt, "\"abc-gzip\"", ""},
      {kApp, "gzip", "\"abc\"", 200, "gzip", "\"abc-gzip\"", "gzip bytes"},
      {kApp, "", "W/\"abc\"", 304, std::nullopt, "\"abc\"", ""},
      {kApp, "", "\"other\", \"abc\"", 304, std::nullopt, "\"abc\"", ""},
      {kApp, "", "*", 304, std::nullopt, "\"abc\"", ""},
      {kApp, "", "\"ab\"", 200, std::nullopt, "\"abc\"", "plain bytes"},
      {"/", "gzip", "", 200, std::nullopt, "\"def\"", "<html>"},
      {"/", "gzip", "\"def\"", 304, std::nullopt, "\"def\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " | " + c.accept_encoding + " | " + c.if_none_match);
    const AssetResponse response =
        asset_response(kAssets, c.path, {c.accept_encoding, c.if_none_match});
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(header(response, "Content-Encoding"), c.encoding);
    EXPECT_EQ(header(response, "ETag"), c.etag);
    EXPECT_EQ(response.body, c.body);
    // These expectations run for the 304 cases too, so Cache-Control and Vary must be present
    // there as well.
    const bool hashed = std::string_view(c.path) == kApp;
    EXPECT_EQ(header(response, "Cache-Control"), hashed ? kLong : "no-cache");
    // A file with a compressed variant tells caches that the answer depends on the header.
    EXPECT_EQ(header(response, "Vary"),
              hashed ? std::optional<std::string>("Accept-Encoding") : std::nullopt);
  }
}

// The unhashed name is not served, nor is a trailing slash tolerated. If-None-Match "*" gives 304
// for a known file, but must not hide a 404 here.
TEST(AssetResponse, UnknownPathsAreNotFound) {
  for (const char* path :
       {"/assets/app.js", "/index.html", "/assets/", "", "/assets/app.0123456789.js/"}) {
    const AssetResponse response = asset_response(kAssets, path, {"gzip", "*"});
    EXPECT_EQ(response.status, 404) << path;
    EXPECT_EQ(response.content_type, "application/json");
    EXPECT_FALSE(header(response, "ETag"));
  }
}

// The embedded page: every /assets/ file has a content-hashed name, the page loads only
// names that exist, each text file has a real gzip variant, and the icon is there.
TEST(AssetResponse, EmbeddedPageLoadsOnlyHashedFilesThatExist) {
  const AssetResponse page = asset_response("/", {"", ""});
  ASSERT_EQ(page.status, 200);
  const std::string html(page.body);
  // The backslash before the last quote keeps the bracket and quote apart, as together they would
  // end the raw string early. The regex still matches a plain quote.
  const std::regex reference(R"((?:src|href)="(/assets/[^"]+)\")");
  int references = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), reference);
       it != std::sregex_iterator(); ++it) {
    const std::string path = (*it)[1];
    SCOPED_TRACE(path);
    ++references;
    EXPECT_TRUE(std::regex_match(path, std::regex(R"(/assets/[\w.-]+\.[0-9a-f]{10}\.(js|css))")));
    const AssetResponse file = asset_response(path, {"gzip", ""});
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(header(file, "Cache-Control"), kLong);
  }
  // Without this count, a pattern that matched nothing would let the loop above pass unchecked.
  EXPECT_GE(references, 6);

  for (const EmbeddedAsset& asset : embedded_assets()) {
    SCOPED_TRACE(std::string(asset.path));
    EXPECT_EQ(asset.long_cache, asset.path.starts_with("/assets/"));
    if (asset.content_type.starts_with("text/") && asset.bytes.size() > 1024) {
      // A gzip header alone takes ten bytes; the next line then checks its two identifying bytes.
      ASSERT_GE(asset.gzip_bytes.size(), 10u);
      EXPECT_EQ(asset.gzip_bytes.substr(0, 2), "\x1f\x8b");
      EXPECT_LT(asset.gzip_bytes.size(), asset.bytes.size());
    }
  }
  const AssetResponse icon = asset_response("/favicon.ico", {"gzip", ""});
  EXPECT_EQ(icon.status, 200);
  EXPECT_EQ(icon.content_type, "image/x-icon");
  // The explicit length is needed because the literal starts with a zero byte, where a plain
  // conversion would stop.
  EXPECT_EQ(icon.body.substr(0, 4), std::string_view("\0\0\1\0", 4));
}

}  // namespace
}  // namespace trelmor::web
