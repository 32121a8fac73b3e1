#pragma once

#include <span>
#include <string_view>

namespace trelmor::web {

// A file of the page, built into the program so that it runs from any folder, offline.
struct EmbeddedAsset {
  std::string_view name;  // the path the sources use, e.g. "/assets/app.js"
  std::string_view path;  // the exact request path; under /assets/ it carries a content hash
  std::string_view content_type;
  bool long_cache;        // content-hashed name: the bytes never change under it
  std::string_view etag;  // strong entity tag of the bytes, quotes included
  std::string_view bytes;
  std::string_view gzip_bytes;  // the same bytes gzip-compressed at build time; empty if none
};

// Every embedded file: the page at "/", its icon, and its scripts and stylesheets under "/assets/".
std::span<const EmbeddedAsset> embedded_assets();
// The asset of exactly this request path, or nullptr.
const EmbeddedAsset* find_embedded_asset(std::string_view path);

}  // namespace trelmor::web
