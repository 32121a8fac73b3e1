#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace trelmor::web {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

// The colour stops of a named sequential scale (Blues, Greys, YlGnBu, YlGn, Greens, Viridis,
// Cividis, Plasma, Inferno, Magma, Turbo, Teal), low end first; empty for an unknown name.
std::span<const Rgb> colour_scale_stops(std::string_view name);

// The colour at `point` of a scale whose stops lie evenly over 0..1: the linear blend, channel
// by channel, of the two stops around the point. Points outside 0..1 (and NaN, taken as 0) are
// clamped. Channels are rounded to whole numbers, ties to even. Throws std::invalid_argument
// for an unknown scale name.
Rgb sample_colour_scale(std::string_view name, double point);

// CSS form "rgb(r, g, b)" with whole channels 0..255.
std::string css_rgb(Rgb colour);

}  // namespace trelmor::web
