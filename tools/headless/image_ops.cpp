/*
 * Converts pixel buffers in place, four bytes per pixel, between straight and premultiplied alpha,
 * and flips row order. It also checks float pixels against the premultiplied rules. A trailing
 * partial pixel is skipped by each loop.
 */
#include "headless/image_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace headless {

void Premultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
    }
}

void Unpremultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
}

void CompositeOverBlack(std::vector<uint8_t>& rgba) {
    // Premultiplied colour over black keeps its colour, so only alpha changes.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

void FlipRows(std::vector<uint8_t>& rgba, int width, int height) {
    // Swapped in place: no buffer, so a host flipping every frame allocates nothing.
    const size_t row = size_t(width) * 4;
    // Runs height / 2 swaps; the middle row of an odd height stays put.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &rgba[size_t(y) * row];
        std::swap_ranges(a, a + row, &rgba[size_t(height - 1 - y) * row]);
    }
}

std::string FirstInvalidPremultiplied(const std::vector<float>& rgba, float tolerance) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const float r = rgba[i], g = rgba[i + 1], b = rgba[i + 2], a = rgba[i + 3];
        // isfinite rejects NaN and infinity, which the range comparisons alone would let through.
        const bool ok = std::isfinite(r) && std::isfinite(g) && std::isfinite(b) && std::isfinite(a) &&
                        a >= -tolerance && a <= 1 + tolerance && r >= -tolerance && g >= -tolerance &&
                        b >= -tolerance && r <= a + tolerance && g <= a + tolerance && b <= a + tolerance;
        if (!ok) {
            char text[160];
            std::snprintf(text, sizeof text, "pixel %zu is (%g, %g, %g, %g)", i / 4, r, g, b, a);
            return text;
        }
    }
    return "";
}

}  // namespace headless
