// What a picture is composited over when the output has no alpha (or the
// user asks for a flat picture): black, a colour, or a grey checkerboard that
// shows where the effect leaves the frame transparent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct Background {
    enum Kind { kColour, kChecker } kind = kColour;
    uint8_t r = 0, g = 0, b = 0;
};

// "black", "white", "grey"/"gray", "checker", "#rrggbb" or "rrggbb".
bool ParseBackground(const std::string& text, Background* out);

// Premultiplied RGBA (rows either way up) over the background: opaque RGBA.
// The checker's squares are counted from row 0.
void CompositeOver(const Background& bg, std::vector<uint8_t>& rgba, int width, int height);

}  // namespace render
