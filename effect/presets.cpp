/*
 * Declares one GLSL integer constant per preset, set to its index in kPresets.
 */
#include "effect/presets.h"

namespace nacrel {

std::string PresetGlsl() {
    std::string text;
    for (int i = 0; i < kPresetCount; ++i) {
        text += "const int ";
        text += kPresets[i].glsl;
        text += " = " + std::to_string(i) + ";\n";
    }
    return text;
}

}  // namespace nacrel
