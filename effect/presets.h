// The presets of the look: the `Preset` option's items in order, and the name the
// look's GLSL gives each one. PresetGlsl() declares those names as the items'
// indices ("const int PRESET_LIQUID = 0;" ...), so a preset's index lives only in
// this table and the shader tests a preset by name.
#pragma once

#include <iterator>
#include <string>

namespace nacrel {

struct Preset {
    const char* name;  // the `Preset` item
    const char* glsl;  // its constant in the look's GLSL
};

inline constexpr Preset kPresets[] = {
    {"Liquid", "PRESET_LIQUID"}, {"Contour", "PRESET_CONTOUR"}, {"Mercury", "PRESET_MERCURY"},
    {"Ripple", "PRESET_RIPPLE"}, {"Foil", "PRESET_FOIL"},
};

inline constexpr int kPresetCount = static_cast<int>(std::size(kPresets));

// GLSL: one "const int NAME = INDEX;" per preset.
std::string PresetGlsl();

}  // namespace nacrel
