/*
 * Checks the named colour scales against a JSON file of published stops and against worked
 * samples. Both compare CSS texts, so a mismatch prints as a readable colour. The remaining test
 * covers unknown names.
 */
#include "webtool/hierarchy/colour_scales.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace trelmor::web {
namespace {

// Expects "#rrggbb" and skips the hash sign: "#08306b" gives 8, 48, 107.
Rgb parse_hex(const std::string& hex) {
  const auto channel = [&](size_t at) {
    return static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16));
  };
  return {channel(1), channel(3), channel(5)};
}

std::string css(std::string_view scale, double point) {
  return css_rgb(sample_colour_scale(scale, point));
}

// Every stop of every published scale is hit exactly at its even position.
TEST(ColourScales, StopsMatchThePublishedDefinitions) {
  std::ifstream in(std::string(TRELMOR_TEST_DATA) + "/webtool/colour-scales.json");
  ASSERT_TRUE(in) << "colour-scales.json missing";
  const nlohmann::json published = nlohmann::json::parse(in);
  ASSERT_EQ(published["sequential"].size(), 12u);
  for (const auto& [name, stops] : published["sequential"].items()) {
    SCOPED_TRACE(name);
    ASSERT_EQ(colour_scale_stops(name).size(), stops.size());
    // Stops are evenly spaced from 0 to 1, so with nine stops number i sits at i / 8.
    const double last = static_cast<double>(stops.size() - 1);
    for (size_t i = 0; i < stops.size(); ++i) {
      const Rgb expected = parse_hex(stops[i].get<std::string>());
      EXPECT_EQ(css(name, static_cast<double>(i) / last), css_rgb(expected)) << "stop " << i;
    }
  }
}

TEST(ColourScales, BlendsLinearlyBetweenStopsAndClamps) {
  struct Case {
    std::string_view scale;
    double point;
    std::string expected;
  };
  // With nine stops, point 1/16 falls at 8 / 16 = 0.5, midway between the first two. Points
  // outside 0 to 1 take the nearest end, and NaN takes the first stop.
  const Case cases[] = {
      {"Blues", 0.0, "rgb(247, 251, 255)"},
      {"Blues", 1.0, "rgb(8, 48, 107)"},
      {"Blues", 0.5, "rgb(107, 174, 214)"},       // stop 4 of 9
      {"Blues", 1.0 / 16, "rgb(234, 243, 251)"},  // halfway: 234.5 rounds to even
      {"Greys", 0.25, "rgb(217, 217, 217)"},
      {"Teal", 0.5, "rgb(104, 171, 184)"},  // stop 3 of 7
      {"Viridis", -3.0, "rgb(68, 1, 84)"},
      {"Viridis", 7.0, "rgb(253, 231, 37)"},
      {"Turbo", std::nan(""), "rgb(48, 18, 59)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(css(c.scale, c.point), c.expected) << c.scale << " " << c.point;
}

// Names are case-sensitive, so "blues" fails although "Blues" exists. The stop lookup reports an
// unknown name by an empty result, the sampler by throwing.
TEST(ColourScales, UnknownNameIsRefused) {
  EXPECT_TRUE(colour_scale_stops("Jet").empty());
  EXPECT_THROW(sample_colour_scale("blues", 0.5), std::invalid_argument);
}

}  // namespace
}  // namespace trelmor::web
