// Declarations of the debris drawing program: uniforms, constants, helpers and the
// records that carry a piece and its look between the loop and the shapes.
#pragma once

namespace fx {

inline constexpr const char* kDebrisDrawHead = R"GLSL(
uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform float aspect;
uniform float ptime;
uniform float lastDt;
uniform float mLife, mStretch, mExpand, mTwinkle, mAdditive, mQuant, mFlutA, mFlutW;
uniform int mShape;

in vec2 uv;
out vec4 fragColor;

const float DCAM = 2.0;                         // camera distance, picture heights
const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);  // key light

vec3 unpm(vec4 c, vec3 d) { return c.a > 0.001 ? c.rgb / c.a : d; }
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

vec4 atlasAt(vec2 tile, vec2 t) { return texture(atlasTex, (tile + t) / vec2(12.0, 8.0)); }
)GLSL";

}  // namespace fx
