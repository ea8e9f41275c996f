// Deterministic stand-ins for a keyed performer, so tests and the tools have a
// realistic input without video files: a human figure (head with darker eyes,
// mouth and hair, torso, arms, legs) with rounded shading, a vertical gradient
// and anti-aliased edges. The same (w, h, t, background) always gives the same
// bytes, at any size; positions are in units of the frame height.
#pragma once

#include <cstdint>
#include <vector>

namespace headless {

enum class FigureBackground {
    kTransparent,  // keyed performer: alpha 0 outside the body
    kOpaque,       // the same performer in front of a studio backdrop, alpha 255
};

// Stays in the middle of the frame: with `t` in seconds it walks in place,
// sways and waves its right arm. Premultiplied RGBA8, w*h*4 bytes, bottom-up
// rows (ready for a GL upload).
std::vector<uint8_t> SyntheticFigure(int w, int h, double t,
                                     FigureBackground background = FigureBackground::kTransparent);

// Performs a 16-second routine that then repeats: walks to the right of the
// stage (as far as the frame's width allows) and back to the middle (0-6 s),
// raises both arms and waves (6-9 s), walks to the left (10-12 s), turns its
// back (12.8 s) and walks back to the middle. Large, uneven movement for the
// mask, motion and inertia fields to follow. Same format as SyntheticFigure.
// `closeness` above 1 frames it from nearer: the figure is that many times
// larger (at 1.6 from the knees to the top of the head; raised hands leave the
// frame) and walks a stage as wide as the frame.
std::vector<uint8_t> SyntheticPerformer(int w, int h, double t,
                                        FigureBackground background = FigureBackground::kTransparent,
                                        double closeness = 1.0);

}  // namespace headless
