// Small conversions between the premultiplied RGBA8 the plug-in trades in and
// the straight-alpha or opaque pictures people look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace headless {

// Straight alpha -> premultiplied (rounded).
void Premultiply(std::vector<uint8_t>& rgba);
// Premultiplied -> straight alpha (colour of fully transparent pixels becomes 0).
void Unpremultiply(std::vector<uint8_t>& rgba);
// A premultiplied picture over opaque black: colour unchanged, alpha 255.
void CompositeOverBlack(std::vector<uint8_t>& rgba);
// Swaps the row order (bottom-up <-> top-down).
void FlipRows(std::vector<uint8_t>& rgba, int width, int height);

// Float RGBA (4 per pixel) checked as premultiplied colour: every channel
// finite, alpha in [0, 1], no colour channel below 0 or above alpha, each
// within `tolerance`. Empty when all pixels pass; otherwise the first pixel
// that does not, as "pixel N is (r, g, b, a)".
std::string FirstInvalidPremultiplied(const std::vector<float>& rgba, float tolerance);

}  // namespace headless
