// GLSL shared by the debris drawing program and the pass that measures each
// piece's reach on screen: where the camera shows a piece, how far from its
// centre the drawing pass can colour a pixel, and the spread of its contact
// shadow. One text for both, so the cull of the drawing pass and the tile lists
// built before it cannot disagree.
#pragma once

namespace fx {

inline constexpr const char* kDebrisReachGlsl = R"GLSL(
uniform float aspect;
uniform float lastDt;
#ifndef DRAWING_ONE_MATERIAL  // else constants before this text: DebrisDrawingForMaterial
uniform float mStretch, mExpand, mFlutA;
#endif

const float DCAM = 2.0;  // camera distance, picture heights
const int TILE = 16;     // side of the output tiles that hold lists of pieces, pixels (kDebrisTileSize)

// The contact shadow: pieces lower than SHADOW_HEIGHT above the floor line darken
// the band of the picture below SHADOW_BAND.
const float SHADOW_HEIGHT = 0.2;
const float SHADOW_BAND = 0.08;

// A piece on screen, in picture units (x scaled by the aspect): centre, velocity
// and size with perspective, and `ext`, the distance from the centre beyond which
// the drawing pass skips it (stretch, growth, flutter and one frame of motion).
struct Reach {
    float persp;
    vec2 cp;
    vec2 vP;
    float spd;
    float sz0;
    float ext;
};

Reach pieceReach(vec4 s0, vec4 s2, float z)
{
    vec2 C = vec2(aspect * 0.5, 0.5);
    Reach r;
    r.persp = DCAM / max(DCAM + z, 0.35);  // nearer is bigger
    r.cp = C + (vec2(s0.x * aspect, s0.y) - C) * r.persp;
    r.vP = vec2(s0.z * aspect, s0.w) * r.persp;
    r.spd = length(r.vP);
    r.sz0 = s2.x * r.persp;
    r.ext = r.sz0 * (1.0 + mStretch * r.spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + r.spd * lastDt * 1.5;
    return r;
}

// The shadow falls off as exp(-d^2 / shadowSpread) with the distance d across the picture.
float shadowSpread(float sz0) { return max(2.0 * sz0 * sz0, 1e-6); }
)GLSL";

}  // namespace fx
