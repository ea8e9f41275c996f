// Fragment stages of the two culling passes that run before the debris drawing:
// the reach of every piece (96 x 1), then for every tile of the output the set of
// pieces that can colour or shadow one of its pixels.
#pragma once

namespace fx {

// After kDebrisReachGlsl. One texel per piece: centre (x, y, picture units), the
// radius inside which the drawing pass can colour a pixel, and the half-width of
// the column of the shadow band it can darken; a negative radius or half-width
// for none. Both carry a margin against rounding. A piece with values that are not
// finite or absurdly large reaches every pixel, as it did when every pixel walked
// every piece.
inline constexpr const char* kDebrisReachFragment = R"GLSL(
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;

out vec4 fragColor;

bool sane(float v) { return abs(v) < 1e6; }  // false for NaN and infinities too

void main()
{
    ivec2 at = ivec2(int(gl_FragCoord.x), 0);
    vec4 s0 = texelFetch(s0Tex, at, 0);
    float life = texelFetch(s1Tex, at, 0).x;
    vec4 s2 = texelFetch(s2Tex, at, 0);
    float z = texelFetch(s3Tex, at, 0).x;
    Reach r = pieceReach(s0, s2, z);
    float spread = shadowSpread(r.sz0);
    if (!(sane(r.cp.x) && sane(r.cp.y) && sane(r.ext) && sane(spread) && sane(life) && sane(s0.y))) {
        fragColor = vec4(0.0, 0.0, 1e30, 1e30);
        return;
    }
    // Drawn only within ext of its centre and while alive.
    float drawn = life > 0.0 ? r.ext * 1.001 + 1e-5 : -1.0;
    // The shadow is exp(-d^2 / spread) times factors of at most 1: beyond 150
    // spreads it is below the smallest float, exactly 0, whatever the rounding.
    bool casts = s0.y - 0.03 < SHADOW_HEIGHT && life >= 0.001;
    float shadow = casts ? sqrt(150.0 * spread) * 1.001 + 1e-5 : -1.0;
    fragColor = vec4(r.cp, drawn, shadow);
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

    uint words[4] = uint[4](0u, 0u, 0u, 0u);
    for (int i = 0; i < 96; ++i) {
        vec4 b = texelFetch(reachTex, ivec2(i, 0), 0);
        vec2 nearest = clamp(b.xy, lo, hi);
        bool drawn = b.z >= 0.0 && length(b.xy - nearest) <= b.z;
        bool shadow = inBand && b.w >= 0.0 && abs(b.x - nearest.x) <= b.w;
        if (drawn || shadow) words[i / 24] |= 1u << uint(i % 24);
    }
    fragColor = vec4(float(words[0]), float(words[1]), float(words[2]), float(words[3]));
}
)GLSL";

}  // namespace fx
