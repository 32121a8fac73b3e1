// The request JSON parser against nlohmann's: it accepts exactly the texts nlohmann
// accepts whose values nest at most 128 levels below the top, and yields the same document;
// the in-place parse, with the first byte choosing which "inputs" text it keeps in the body,
// equals the copying one, failures included.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "webtool/server/request_json.h"

namespace {

using Json = nlohmann::ordered_json;

void require(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr size_t kDeepestValue = 128;

// Whether some value lies more than `levels` below `value`; stops descending there, as the
// fuzzer's documents nest tens of thousands of levels.
bool nests_deeper_than(const Json& value, size_t levels) {
  if (!value.is_structured() || value.empty()) return false;
  if (levels == 0) return true;
  for (const Json& child : value)
    if (nests_deeper_than(child, levels - 1)) return true;
  return false;
}

std::optional<Json> copying_parse(std::string_view text, std::string& error) {
  try {
    return trelmor::web::parse_request_json(text);
  } catch (const trelmor::web::RequestJsonError& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::optional<size_t> kept_input =
      data[0] < 0x80 ? std::optional<size_t>(data[0] % 4) : std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string error;
  const std::optional<Json> ours = copying_parse(text, error);
  // No JSON text holds a zero byte, but nlohmann stops at one as at the end of the text.
  const Json reference = text.find('\0') == std::string_view::npos
                             ? Json::parse(text, nullptr, false)
                             : Json(Json::value_t::discarded);
  if (reference.is_discarded()) {
    require(!ours);
  } else if (ours) {
    require(*ours == reference);
  } else {
    require(nests_deeper_than(reference, kDeepestValue));
  }

  std::vector<char> body(text.begin(), text.end());
  try {
    trelmor::web::RequestJsonInPlace in_place =
        trelmor::web::parse_request_json_in_place(body, kept_input);
    require(ours.has_value());
    if (in_place.kept_text) {
      Json& inputs = in_place.document["inputs"];
      require(kept_input && inputs.at(*kept_input).is_null());
      inputs[*kept_input] = std::string(in_place.kept_text->data(), in_place.kept_text->size());
    }
    require(in_place.document == *ours);
  } catch (const trelmor::web::RequestJsonError& e) {
    require(!ours && error == e.what());
  }
  return 0;
}
