// Small conversions between the premultiplied RGBA8 the plug-in trades in and
// the straight-alpha or opaque pictures people look at.
#pragma once

#include <cstdint>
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

}  // namespace headless
