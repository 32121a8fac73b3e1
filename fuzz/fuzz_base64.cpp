// Strict base64 both ways: the fuzz bytes encode and decode back to themselves, and fuzz text
// decodes only when it is exactly the encoding of what it decodes to, so every other spelling
// (blanks, URL-safe letters, missing or stray padding, nonzero padding bits) is refused. The
// in-place decoding agrees with the copying one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webtool/upload/base64.h"

namespace {

void require(bool ok) {
  if (!ok) __builtin_trap();
}

std::optional<std::string> decode_in_place(std::string_view text) {
  std::string copy(text);
  const std::optional<size_t> size = trelmor::web::decode_base64_in_place(copy);
  if (!size) return std::nullopt;
  require(*size <= text.size());
  copy.resize(*size);
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trelmor::web;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::string encoded = encode_base64(input);
  require(encoded.size() == (size + 2) / 3 * 4);
  require(decode_base64(encoded) == std::string(input));
  require(decode_in_place(encoded) == std::string(input));

  const std::optional<std::string> decoded = decode_base64(input);
  require(decode_in_place(input) == decoded);
  if (decoded) require(encode_base64(*decoded) == input);
  return 0;
}
