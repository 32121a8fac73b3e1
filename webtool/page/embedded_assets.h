#pragma once

#include <span>
#include <string_view>

namespace trelmor::web {

// A file of the page, built into the program so that it runs from any folder, offline.
struct EmbeddedAsset {
  std::string_view path;  // the exact request path
  std::string_view content_type;
  bool long_cache;  // third-party files that change only with their version
  std::string_view bytes;
};

// Every embedded file: the page at "/" and its scripts and stylesheets under "/assets/".
std::span<const EmbeddedAsset> embedded_assets();
// The asset of exactly this path, or nullptr.
const EmbeddedAsset* find_embedded_asset(std::string_view path);

}  // namespace trelmor::web
