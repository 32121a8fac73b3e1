/*
 * Puts names in quotes, bounding their length for messages.
 */
#include "common/text/message_text.h"

#include "common/text/utf8.h"

namespace trelmor {

std::string quoted_name(std::string_view name) {
  if (name.size() <= kMostNameBytesInMessage) return "\"" + std::string(name) + "\"";
  // Below 200 when a multi-byte character straddles the limit.
  const size_t cut = utf8_piece_end(name, kMostNameBytesInMessage);
  return "\"" + std::string(name.substr(0, cut)) + "…\"";
}

}  // namespace trelmor
