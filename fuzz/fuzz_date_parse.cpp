// Date coercion of arbitrary text: never crashes, and every accepted text names a real
// moment that reads back the same from its ISO form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/dates/date_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trelmor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto t = parse_datetime_text(text);
  if (!t) return 0;
  const CivilDateTime c = to_civil(*t);
  if (!is_valid_civil(c) || c.date.year < 1 || c.date.year > 9999) __builtin_trap();
  const auto again = parse_datetime_text(format_iso_seconds(*t));
  if (!again || again->micros != t->micros - c.micro) __builtin_trap();
  return 0;
}
