/*
 * Parses background names and hex colours, and flattens premultiplied RGBA over either a flat
 * colour or a grey checkerboard.
 */
#include "render/background.h"

#include <cctype>

namespace render {

bool ParseBackground(const std::string& text, Background* out) {
    std::string t;
    // Lower-cased first, so both the names and the hex digits ignore case.
    for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "black") t = "000000";
    if (t == "white") t = "ffffff";
    if (t == "grey" || t == "gray") t = "808080";
    Background bg;
    if (t == "checker") {
        bg.kind = Background::kChecker;
        *out = bg;
        return true;
    }
    // The leading '#' is optional.
    if (!t.empty() && t[0] == '#') t.erase(0, 1);
    if (t.size() != 6) return false;
    for (char c : t)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Six checked hex digits always fit: "203040" gives r 0x20, g 0x30 and b 0x40.
    const unsigned long v = std::stoul(t, nullptr, 16);
    bg.r = static_cast<uint8_t>(v >> 16);
    bg.g = static_cast<uint8_t>(v >> 8);
    bg.b = static_cast<uint8_t>(v);
    *out = bg;
    return true;
}

void CompositeOver(const Background& bg, std::vector<uint8_t>& rgba, int width, int height) {
    // Squares of about a twentieth of the height, never below 4 pixels.
    const int square = height / 20 > 4 ? height / 20 : 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            uint8_t under[3] = {bg.r, bg.g, bg.b};
            if (bg.kind == Background::kChecker) {
                // Neighbouring squares alternate between greys 102 and 153.
                const uint8_t v = ((x / square + y / square) % 2) ? 102 : 153;
                under[0] = under[1] = under[2] = v;
            }
            const int keep = 255 - p[3];
            for (int c = 0; c < 3; ++c) {
                // Premultiplied "over": the colour plus the background scaled by (255 − alpha) /
                // 255, rounded. Alpha 0 shows the full background, and alpha 255 adds none of it;
                // the clamp catches colour values above their alpha.
                const int v = p[c] + (under[c] * keep + 127) / 255;
                p[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
            }
            p[3] = 255;
        }
}

}  // namespace render
