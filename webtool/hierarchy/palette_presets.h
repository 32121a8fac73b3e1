#pragma once

#include <array>
#include <string_view>

namespace trelmor::web {

// One colour preset: a name and the four colour scales of hierarchy levels 1 to 4 (level 5
// takes scale 1 again, and so on).
struct PalettePreset {
  std::string_view name;
  std::array<std::string_view, 4> scales;
};

// PALETTE_PRESETS, in the order of the preset picker; the first is the fallback.
inline constexpr std::array<PalettePreset, 5> kPalettePresets{{
    {"Business (спокойный)", {"Blues", "Greys", "YlGnBu", "Cividis"}},
    {"Tech Style (яркий)", {"Viridis", "Cividis", "Turbo", "Plasma"}},
    {"Analytics (контрастный)", {"Viridis", "Cividis", "YlGnBu", "Blues"}},
    {"Dark (ночной)", {"Inferno", "Magma", "Plasma", "Viridis"}},
    {"Soft (пастель)", {"Teal", "YlGn", "Greens", "Blues"}},
}};

// The preset of that name, or the first preset for a name that is not there.
inline const PalettePreset& palette_preset_or_default(std::string_view name) {
  for (const PalettePreset& preset : kPalettePresets)
    if (preset.name == name) return preset;
  return kPalettePresets.front();
}

}  // namespace trelmor::web
