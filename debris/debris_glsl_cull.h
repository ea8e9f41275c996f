// Fragment stages of the two culling passes that run before the debris drawing:
// the reach of every piece (96 x 8), then for every tile of the output the set of
// pieces that can colour or shadow one of its pixels.
#pragma once

namespace fx {

// After kDebrisReachGlsl. Eight texels per piece, in rows 0..7 of its column:
//   0: centre (x, y, picture units), the radius inside which the drawing pass's
//      own cull lets it colour a pixel, and the half-width of the column of the
//      shadow band it can darken;
//   1: centre and unit axis of a box that holds every pixel where its coverage
//      can pass the drawing pass's threshold (0.001): the shape, its end-of-life
//      blob, flutter, motion blur and grid snap;
//   2: the box's half-lengths along and across the axis, and the strength and
//      spread of its contact shadow (strength 0: it casts none);
//   3: the cosine and sine of its tilt and angle as the drawing turns it (cos
//      tilt, cos angle, sin angle, sin tilt), flutter included;
//   4: the snapshot's colour at the centre of its atlas tile, premultiplied, read
//      as the drawing would read it;
//   5: its centre on screen and the drawing's own cull radius (pieceReach), and its
//      depth;
//   6: its velocity on screen, speed and size (pieceReach);
//   7: its life, phase, height and perspective.
// The drawing reads a piece from rows 1 to 7 alone. Rows 2 to 7 are the drawing's
// own numbers for a piece, the same for every pixel: a software renderer runs every
// instruction of the drawing's loop for every listed piece in every pixel, in the
// branches no pixel takes too, so what is worked out here once is not worked out
// again in each pixel.
// A negative radius or half-width for none. Everything carries a margin against
// rounding. A piece with any state value that is not finite (angle and tilt
// included, which the reach itself does not use), or with a reach that is not
// finite or absurdly large, reaches every pixel, as it did when every pixel walked
// every piece.
inline constexpr const char* kDebrisReachFragment = R"GLSL(
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D atlasTex;
uniform float mLife, mQuant, mFlutW;
uniform int mShape;

out vec4 fragColor;

bool sane(float v) { return abs(v) < 1e6; }  // false for NaN and infinities too
bool finite4(vec4 v) { return !any(isnan(v)) && !any(isinf(v)); }

const float MARGIN = 1.001;

void main()
{
    ivec2 at = ivec2(int(gl_FragCoord.x), 0);
    int row = int(gl_FragCoord.y);
    if (row == 4) {
        // Level 0, filtered as the drawing's read of one point for all its pixels.
        fragColor = textureLod(atlasTex, (vec2(float(at.x % 12), float(at.x / 12)) + vec2(0.5)) / vec2(12.0, 8.0), 0.0);
        return;
    }
    vec4 s0 = texelFetch(s0Tex, at, 0);
    vec4 s1 = texelFetch(s1Tex, at, 0);
    vec4 s2 = texelFetch(s2Tex, at, 0);
    vec4 s3 = texelFetch(s3Tex, at, 0);
    float life = s1.x;
    Reach r = pieceReach(s0, s2, s3.x);
    float spread = shadowSpread(r.sz0);
    bool finiteState = finite4(s0) && finite4(s1) && finite4(s2) && finite4(s3);
    if (!(finiteState && sane(r.cp.x) && sane(r.cp.y) && sane(r.ext) && sane(spread) && sane(life) && sane(s0.y) &&
          sane(s2.y))) {
        // Rows 5 to 7 of such a piece draw nothing: a cull radius below 0, no life.
        vec4 everywhere[8] = vec4[8](vec4(0.0, 0.0, 1e30, 1e30), vec4(0.0, 0.0, 1.0, 0.0), vec4(1e30, 1e30, 0.0, 1.0),
                                     vec4(1.0, 1.0, 0.0, 0.0), vec4(0.0), vec4(0.0, 0.0, -1.0, 0.0), vec4(0.0),
                                     vec4(0.0, 0.0, 0.0, 1.0));
        fragColor = everywhere[row];
        return;
    }
    if (row >= 5) {
        vec4 piece[3] = vec4[3](vec4(r.cp, r.ext, s3.x), vec4(r.vP, r.spd, r.sz0), vec4(life, s2.y, s0.y, r.persp));
        fragColor = piece[row - 5];
        return;
    }
    if (row == 0) {
        // Drawn only within ext of its centre and while alive.
        float drawn = life > 0.0 ? r.ext * MARGIN + 1e-5 : -1.0;
        // The shadow is exp(-d^2 / spread) times factors of at most 1: beyond 150
        // spreads it is below the smallest float, exactly 0, whatever the rounding.
        bool casts = s0.y - 0.03 < SHADOW_HEIGHT && life >= 0.001;
        float shadow = casts ? sqrt(150.0 * spread) * MARGIN + 1e-5 : -1.0;
        fragColor = vec4(r.cp, drawn, shadow);
        return;
    }

    // The piece as the drawing pass sizes, moves and turns it.
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float sz = max(r.sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB), 1e-6);
    float age = (1.0 - life) * mLife;
    if (row == 3) {
        float angle = s1.z;
        float tilt = s3.z;
        if (mFlutW > 0.0) {
            angle += 0.7 * sin(mFlutW * age + 1.3 * s2.y);
            tilt += 0.9 * sin(0.7 * mFlutW * age + s2.y);
        }
        fragColor = vec4(cos(tilt), cos(angle), sin(angle), sin(tilt));
        return;
    }
    vec2 fl = vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + s2.y), 0.0) * r.persp;
    float blurLen = r.spd * lastDt * 0.5 / max(sz, 1e-4);

    // Its coverage m is multiplied by factors of at most 1 after the shape, and
    // the end-of-life blob adds at most 0.35 * 0.85 exp(-1.6 d^2) * endB (1 - 0.85
    // endB) (d from the centre in sizes): under half the threshold beyond rb.
    float g = endB * (1.0 - 0.85 * endB);
    float rb = g > 1.0 / 595.0 ? sqrt(log(595.0 * g) / 1.6) : 0.0;
    // The shapes, in the frame of the pixel's offset dp (along the axis [lo, hi],
    // across [-h, h], in sizes), within the other half of the threshold:
    vec2 ax = r.spd > 1e-4 ? r.vP / r.spd : vec2(0.0, 1.0);
    float lo, hi, h;
    if (mShape == 3) {  // drop: an ellipse S by 1 along its motion
        float S = 1.0 + mStretch * r.spd * 8.0 + blurLen;
        hi = max(S, rb);
        lo = -hi;
        h = max(1.0, rb);
    } else if (mShape == 6) {  // streak: from -len to 0.3 len along, exp(-6 q^2) across
        float len = 1.0 + mStretch * r.spd * 14.0 + blurLen;
        lo = -max(len, rb);
        hi = max(0.3 * len, rb);
        h = max(1.13, rb);
    } else {
        // Within a distance R: chip 0.94, polygon 0.82, leaf 1.09, grain and
        // pixel square 1; the cloud's lobes fall under half the threshold beyond
        // 2.3, the glint's core, flare and halo 0.18 / (1 + 10 d^2) beyond 8.5.
        // Motion blur squeezes dp along the motion by 1 + blurLen.
        float R = mShape == 0 ? 0.94 : mShape == 1 ? 0.82 : mShape == 2 ? 1.09 : mShape == 4 ? 2.3
                : mShape == 5 ? 8.5 : 1.0;
        h = max(R, rb);
        hi = h * (1.0 + blurLen);
        lo = -hi;
    }
    // The cloud divides by its growth, at least 1 while the life is at most 1.
    if (life > 1.0) {
        lo = -1e30;
        hi = 1e30;
        h = 1e30;
    }
    // Flutter moves the centre; a grid snap puts it within a cell of the centre.
    vec2 centre = r.cp + fl;
    float pad = 0.0;
    if (mQuant > 0.5) {
        centre = r.cp;
        pad = 1.5 * max(sz, 0.004);
    }
    centre += ax * (0.5 * (lo + hi) * sz);
    float halfAlong = (0.5 * (hi - lo) * sz + pad) * MARGIN + 1e-5;
    float halfAcross = (h * sz + pad) * MARGIN + 1e-5;
    // The contact shadow's factors that do not depend on the pixel, in the order the
    // drawing multiplies them (halving is exact).
    float hgt = s0.y - 0.03;
    float shadowStrength = hgt < SHADOW_HEIGHT ? exp(-max(hgt, 0.0) * 12.0) * step(0.001, life) * 0.5 : 0.0;
    fragColor = row == 1 ? vec4(centre, ax) : vec4(halfAlong, halfAcross, shadowStrength, spread);
}
)GLSL";

// After kDebrisReachGlsl. Tile (x, y) covers the output pixels [TILE x, TILE x +
// TILE) x [TILE y, TILE y + TILE). Its pieces go into four 24-bit words, exact
// integers in an RGBA32F texel; bit b of word w is piece 24 w + b.
inline constexpr const char* kDebrisTileListFragment = R"GLSL(
uniform sampler2D reachTex;
uniform vec2 viewSize;  // output pixels

out vec4 fragColor;

void main()
{
    // The tile's pixel centres in picture units, with one more pixel on every
    // side so that rounding in either pass cannot drop a piece.
    vec2 t = floor(gl_FragCoord.xy);
    vec2 lo = (t * float(TILE) - 1.0) / viewSize;
    vec2 hi = ((t + 1.0) * float(TILE) + 1.0) / viewSize;
    lo.x *= aspect;
    hi.x *= aspect;
    bool inBand = lo.y < SHADOW_BAND;

    vec2 rectCentre = 0.5 * (lo + hi);
    vec2 rectHalf = 0.5 * (hi - lo);

    uint words[4] = uint[4](0u, 0u, 0u, 0u);
    for (int i = 0; i < 96; ++i) {
        vec4 b = texelFetch(reachTex, ivec2(i, 0), 0);
        vec4 box = texelFetch(reachTex, ivec2(i, 1), 0);
        vec2 boxHalf = texelFetch(reachTex, ivec2(i, 2), 0).xy;
        vec2 nearest = clamp(b.xy, lo, hi);
        bool shadow = inBand && b.w >= 0.0 && abs(b.x - nearest.x) <= b.w;
        bool drawn = b.z >= 0.0 && length(b.xy - nearest) <= b.z;
        if (drawn) {
            // The box against the tile: apart when one of the four axes of the two
            // separates them.
            vec2 ax = box.zw;
            vec2 across = vec2(-ax.y, ax.x);
            vec2 d = rectCentre - box.xy;
            vec2 boxExtent = abs(ax) * boxHalf.x + abs(across) * boxHalf.y;
            float rectAlong = dot(rectHalf, abs(ax));
            float rectAcross = dot(rectHalf, abs(across));
            drawn = all(lessThanEqual(abs(d), rectHalf + boxExtent)) && abs(dot(d, ax)) <= boxHalf.x + rectAlong &&
                    abs(dot(d, across)) <= boxHalf.y + rectAcross;
        }
        if (drawn || shadow) words[i / 24] |= 1u << uint(i % 24);
    }
    fragColor = vec4(float(words[0]), float(words[1]), float(words[2]), float(words[3]));
}
)GLSL";

}  // namespace fx
