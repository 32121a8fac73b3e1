/*
 * Turns a position between 0 and 1 into a colour by finding a scale by name and blending the two
 * stops next to the position. The stops are constant tables of 8-bit RGB values, and kScales ties
 * each table to its name. colour_scale_stops hands out a view of a table, sample_colour_scale
 * works from that view, and css_rgb writes a colour as text. Nothing here changes at run time, so
 * the calls can come in any order.
 */
#include "webtool/hierarchy/colour_scales.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace trelmor::web {

namespace {
// Holds views, not copies: the name points at a string literal and the stops at one of the
// constant arrays below, which live as long as the program. The span also lets tables of different
// lengths share one list.
struct NamedScale {
  std::string_view name;
  std::span<const Rgb> stops;
};
// Runs from nearly white to dark blue, so higher points come out darker. Nine stops make eight
// equal steps of 0.125 each.
constexpr std::array<Rgb, 9> kBlues{{{247, 251, 255},
                                     {222, 235, 247},
                                     {198, 219, 239},
                                     {158, 202, 225},
                                     {107, 174, 214},
                                     {66, 146, 198},
                                     {33, 113, 181},
                                     {8, 81, 156},
                                     {8, 48, 107}}};
// The three channels are equal in every stop, so blends stay grey. Point 0.5 falls exactly on the
// fifth stop, 150.
constexpr std::array<Rgb, 9> kGreys{{{255, 255, 255},
                                     {240, 240, 240},
                                     {217, 217, 217},
                                     {189, 189, 189},
                                     {150, 150, 150},
                                     {115, 115, 115},
                                     {82, 82, 82},
                                     {37, 37, 37},
                                     {0, 0, 0}}};
constexpr std::array<Rgb, 9> kYlGnBu{{{255, 255, 217},
                                      {237, 248, 177},
                                      {199, 233, 180},
                                      {127, 205, 187},
                                      {65, 182, 196},
                                      {29, 145, 192},
                                      {34, 94, 168},
                                      {37, 52, 148},
                                      {8, 29, 88}}};
constexpr std::array<Rgb, 9> kYlGn{{{255, 255, 229},
                                    {247, 252, 185},
                                    {217, 240, 163},
                                    {173, 221, 142},
                                    {120, 198, 121},
                                    {65, 171, 93},
                                    {35, 132, 67},
                                    {0, 104, 55},
                                    {0, 69, 41}}};
constexpr std::array<Rgb, 9> kGreens{{{247, 252, 245},
                                      {229, 245, 224},
                                      {199, 233, 192},
                                      {161, 217, 155},
                                      {116, 196, 118},
                                      {65, 171, 93},
                                      {35, 139, 69},
                                      {0, 109, 44},
                                      {0, 68, 27}}};
// Starts dark and ends bright, the other way round from the Blues table, so higher points come out
// lighter. Ten stops make nine steps, and no stop lies exactly at 0.5.
constexpr std::array<Rgb, 10> kViridis{{{68, 1, 84},
                                        {72, 40, 120},
                                        {62, 73, 137},
                                        {49, 104, 142},
                                        {38, 130, 142},
                                        {31, 158, 137},
                                        {53, 183, 121},
                                        {110, 206, 88},
                                        {181, 222, 43},
                                        {253, 231, 37}}};
constexpr std::array<Rgb, 10> kCividis{{{0, 34, 78},
                                        {18, 53, 112},
                                        {59, 73, 108},
                                        {87, 93, 109},
                                        {112, 113, 115},
                                        {138, 134, 120},
                                        {165, 156, 116},
                                        {195, 179, 105},
                                        {225, 204, 85},
                                        {254, 232, 56}}};
constexpr std::array<Rgb, 10> kPlasma{{{13, 8, 135},
                                       {70, 3, 159},
                                       {114, 1, 168},
                                       {156, 23, 158},
                                       {189, 55, 134},
                                       {216, 87, 107},
                                       {237, 121, 83},
                                       {251, 159, 58},
                                       {253, 202, 38},
                                       {240, 249, 33}}};
constexpr std::array<Rgb, 10> kInferno{{{0, 0, 4},
                                        {27, 12, 65},
                                        {74, 12, 107},
                                        {120, 28, 109},
                                        {165, 44, 96},
                                        {207, 68, 70},
                                        {237, 105, 37},
                                        {251, 155, 6},
                                        {247, 209, 61},
                                        {252, 255, 164}}};
constexpr std::array<Rgb, 10> kMagma{{{0, 0, 4},
                                      {24, 15, 61},
                                      {68, 15, 118},
                                      {114, 31, 129},
                                      {158, 47, 127},
                                      {205, 64, 113},
                                      {241, 96, 93},
                                      {253, 150, 104},
                                      {254, 202, 141},
                                      {252, 253, 191}}};
// Both ends are dark and the middle is bright, so lightness alone does not tell a low point from a
// high one. Fifteen stops make steps of 1/14.
constexpr std::array<Rgb, 15> kTurbo{{{48, 18, 59},
                                      {65, 69, 171},
                                      {70, 117, 237},
                                      {57, 162, 252},
                                      {27, 207, 212},
                                      {36, 236, 166},
                                      {97, 252, 108},
                                      {164, 252, 59},
                                      {209, 232, 52},
                                      {243, 198, 58},
                                      {254, 155, 45},
                                      {243, 99, 21},
                                      {217, 56, 6},
                                      {177, 25, 1},
                                      {122, 4, 2}}};
// Seven stops give steps of 1/6. The sampler takes the count from the span, so tables need not
// have equal lengths.
constexpr std::array<Rgb, 7> kTeal{{{209, 238, 234},
                                    {168, 219, 217},
                                    {133, 196, 201},
                                    {104, 171, 184},
                                    {79, 144, 166},
                                    {59, 115, 143},
                                    {42, 86, 116}}};

// The size must follow the number of entries: too many do not compile, while too few would leave
// blank entries that match an empty name and have no stops. Each table needs at least two stops
// for the sampler's index arithmetic.
constexpr std::array<NamedScale, 12> kScales{{
    {"Blues", kBlues},
    {"Greys", kGreys},
    {"YlGnBu", kYlGnBu},
    {"YlGn", kYlGn},
    {"Greens", kGreens},
    {"Viridis", kViridis},
    {"Cividis", kCividis},
    {"Plasma", kPlasma},
    {"Inferno", kInferno},
    {"Magma", kMagma},
    {"Turbo", kTurbo},
    {"Teal", kTeal},
}};

}  // namespace
// A linear search with an exact, case-sensitive comparison, so "blues" finds nothing. The returned
// view stays valid for the whole run of the program.
std::span<const Rgb> colour_scale_stops(std::string_view name) {
  for (const NamedScale& scale : kScales)
    if (scale.name == name) return scale.stops;
  return {};
}

Rgb sample_colour_scale(std::string_view name, double point) {
  const std::span<const Rgb> stops = colour_scale_stops(name);
  if (stops.empty()) throw std::invalid_argument("unknown colour scale: " + std::string(name));
  // NaN is handled apart because clamp would pass it through, and converting it to an index below
  // is undefined.
  const double p = std::isnan(point) ? 0.0 : std::clamp(point, 0.0, 1.0);
  // Measures the point in steps between stops. For Blues at 0.3 this is 0.3 * 8 = 2.4, so low is 2
  // and t is 0.4, and the blend of (198, 219, 239) and (158, 202, 225) gives (182, 212, 233).
  const double position = p * static_cast<double>(stops.size() - 1);
  // The cap matters at point 1, where the position is the last index and low + 1 would run past
  // the end. With nine stops low becomes 7 and t becomes 1, which gives the last stop itself.
  const size_t low = std::min(static_cast<size_t>(position), stops.size() - 2);
  const double t = position - static_cast<double>(low);
  const Rgb& a = stops[low];
  const Rgb& b = stops[low + 1];
  const auto blend = [t](uint8_t x, uint8_t y) {
    // The difference is taken in double, so a falling channel goes negative instead of wrapping.
    // With t in 0..1 the result stays between x and y and fits in uint8_t. nearbyint follows the
    // current rounding mode, which by default sends ties to even.
    return static_cast<uint8_t>(std::nearbyint(x + (static_cast<double>(y) - x) * t));
  };
  return Rgb{blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b)};
}

// to_string takes each channel as an integer, so 65 is written as "65" and not as the character
// with that code.
std::string css_rgb(Rgb colour) {
  return "rgb(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " +
         std::to_string(colour.b) + ")";
}

}  // namespace trelmor::web
