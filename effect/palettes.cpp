/*
 * Writes the palette table as GLSL: each stop, palette by palette, becomes a hex literal in the
 * 24-entry array CP (6 × 4), and cpal() clamps both of its indices.
 */
#include "effect/palettes.h"

#include <cstdio>

namespace nacrel {

std::string PaletteGlsl() {
    std::string text = "const int CP[24] = int[24](";
    char hex[16];
    for (int p = 0; p < kPaletteCount; ++p) {
        for (int i = 0; i < kStopsPerPalette; ++i) {
            std::snprintf(hex, sizeof hex, "0x%06x", static_cast<unsigned>(kPalettes[p].stops[i]));
            text += hex;
            // No separator follows the final stop.
            if (p != kPaletteCount - 1 || i != kStopsPerPalette - 1) text += ", ";
        }
    }
    text += ");\n";
    text += "vec3 cpal(int p, int i)\n{\n    return hex(CP[clamp(p, 0, 5) * 4 + clamp(i, 0, 3)]);\n}\n";
    return text;
}

}  // namespace nacrel
