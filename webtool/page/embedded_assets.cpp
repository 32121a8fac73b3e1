/*
 * Finds an embedded file by scanning the list for an exact path match.
 */
#include "webtool/page/embedded_assets.h"

namespace trelmor::web {

const EmbeddedAsset* find_embedded_asset(std::string_view path) {
  for (const EmbeddedAsset& asset : embedded_assets())
    if (asset.path == path) return &asset;
  return nullptr;
}

}  // namespace trelmor::web
