// The six palettes of the look: four packed 0xRRGGBB stops each (shadow, mid,
// light, highlight). The shader receives them as its constant table CP.
#pragma once

#include <cstdint>
#include <string>

namespace nacrel {

constexpr int kPaletteCount = 6;
constexpr int kStopsPerPalette = 4;

struct Palette {
    const char* name;
    uint32_t stops[kStopsPerPalette];
};

// "Oil Slick" colours its body procedurally; its stops serve the Fresnel tint and
// the rim tube only.
constexpr Palette kPalettes[kPaletteCount] = {
    {"Silver", {0x121212, 0x5a5a5a, 0xb8b8b8, 0xffffff}},
    {"Gold", {0x140a00, 0x7a4d0a, 0xe0b04a, 0xfff4d0}},
    {"Black Nacrel", {0x000000, 0x141418, 0x5a5a66, 0xe6e6f0}},
    {"Oil Slick", {0x000000, 0x000000, 0x000000, 0xffffff}},
    {"Rose", {0x1a0508, 0x8a3a4a, 0xf0a8b8, 0xfff0f4}},
    {"Cobalt", {0x020616, 0x12308a, 0x5a8cff, 0xe8f0ff}},
};

// GLSL: "const int CP[24] = int[24](...);" and cpal(p, i) over it.
std::string PaletteGlsl();

}  // namespace nacrel
