// Declarations of the debris drawing program (after the shared reach text):
// uniforms, constants, helpers and the records that carry a piece and its look
// between the loop and the shapes.
#pragma once

namespace fx {

// With DRAWING_ONE_MATERIAL defined, the material values come from constants placed before this
// text; otherwise they are uniforms. unpm returns d when alpha is at most 0.001. unpmFiltered
// blends toward d as alpha drops below 0.1: at alpha 0.05 the smoothstep is 0.5, so the result is
// halfway between d and the colour. environment averages four fxTex reads 0.05 picture units away,
// with x divided by aspect. It scales that average by its alpha plus 0.15, capped at 1. atlasAt
// maps a tile and an in-tile point to the 12 x 8 atlas: tile (3, 2) at its centre reads uv (3.5 /
// 12, 2.5 / 8).
inline constexpr const char* kDebrisDrawHead = R"GLSL(
uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform sampler2D tileTex;   // per tile of the output, the pieces that can reach it
uniform sampler2D reachTex;  // per piece, what the reach pass worked out (kDebrisReachFragment)
uniform vec2 tileOrigin;     // the output's first pixel in window coordinates
uniform float ptime;
// The layer compiles one drawing program per material, with the material's numbers
// as constants before this text (DebrisDrawingForMaterial): a software renderer
// runs a branch on a uniform for all pixels, so with uniforms every pixel would run
// all nine shapes, flutter and grid snap for every piece.
#ifndef DRAWING_ONE_MATERIAL
uniform float mLife, mTwinkle, mAdditive, mQuant, mFlutW;
uniform int mShape;
#endif

in vec2 uv;
out vec4 fragColor;

const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);  // key light

vec3 unpm(vec4 c, vec3 d) { return c.a > 0.001 ? c.rgb / c.a : d; }
// unpm for a colour read between texels, where the read itself moves: the ratio of
// two 8-bit values with a small alpha swings by tens of levels when the filter's
// weights change in their last bit (another driver, or the same pixel in another
// triangle), so below an alpha of 0.1 the colour fades to d.
vec3 unpmFiltered(vec4 c, vec3 d) { return mix(d, c.rgb / max(c.a, 0.001), smoothstep(0.0, 0.1, c.a)); }
// atan that is defined (0) at the origin on every platform.
float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }

// One piece as the shapes see it in this pixel.
struct Piece {
    int i;
    vec2 tile;     // its atlas tile (column, row)
    vec2 tuv;      // tile position under the pixel
    vec2 dp;       // pixel minus centre, after flutter, motion blur and grid snap
    vec2 l;        // dp in the piece's rotated frame, in sizes
    vec2 lf;       // l foreshortened by the tilt
    vec2 vP;       // projected velocity
    float spd;
    float sz;
    float ph;      // phase seed
    float age;
    float fore;
    float blurLen;
};

// Coverage, premultiplied colour and surface of a piece in this pixel.
struct Look {
    float m;
    vec4 c;
    float emissive;
    float thick;   // how much of the side face shows
    vec3 n;
    float dif;
    float backside;
};

// Light bounced from the effect around the pixel and from the floor below it; the
// same for every piece.
void environment(out vec3 env, out vec3 floorLight)
{
    vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
                texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
    env = unpm(envS * 0.25, vec3(0.0)) * min(envS.a * 0.25 + 0.15, 1.0);
    floorLight = unpm(texture(fxTex, vec2(uv.x, 0.04)), env);
}

vec4 atlasAt(vec2 tile, vec2 t) { return texture(atlasTex, (tile + t) / vec2(12.0, 8.0)); }
// atlasAt(tile, vec2(0.5)) of piece i, read once by the reach pass.
vec4 atlasCentre(int i) { return texelFetch(reachTex, ivec2(i, 4), 0); }
)GLSL";

}  // namespace fx
