// Brings an input picture to the output size: scaled to fit inside it with
// its aspect ratio kept, centred, transparent around (so a keyed performer
// stays keyed). Works on premultiplied RGBA, where filtering is correct at
// soft edges: straight alpha would bleed the colour of invisible pixels in.
#pragma once

#include <cstdint>
#include <vector>

namespace render {

// `src` is sw×sh, the result dw×dh; rows keep their order (either way up).
std::vector<uint8_t> FitPicture(const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh);

// `src` scaled to fill dw×dh exactly, its aspect ratio changed: pixels that
// were not square (a PNG's pHYs) made square.
std::vector<uint8_t> StretchPicture(const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh);

}  // namespace render
