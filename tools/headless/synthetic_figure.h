// A deterministic stand-in for a keyed performer, so tests and the CLI have a
// realistic input without video files: a human figure (head with darker eyes,
// mouth and hair, torso, arms, legs) with rounded shading, a vertical gradient
// and anti-aliased edges. With `t` in seconds it walks in place, sways, and
// waves its right arm; the same (w, h, t) always gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace headless {

enum class FigureBackground {
    kTransparent,  // keyed performer: alpha 0 outside the body
    kOpaque,       // the same performer in front of a studio backdrop, alpha 255
};

// Premultiplied RGBA8, w*h*4 bytes, bottom-up rows (ready for a GL upload).
std::vector<uint8_t> SyntheticFigure(int w, int h, double t,
                                     FigureBackground background = FigureBackground::kTransparent);

}  // namespace headless
