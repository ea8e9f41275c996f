// Common library, first piece: the uniforms the framework sets for every effect
// program, the constants, and the two coordinate spaces.
//
// uv space is 0..1 over the visible picture, v upwards; the input texture is
// read at uv * maxUV. P space is uv with x stretched by the aspect ratio, so
// that distances meant to look round on screen can be measured there.
//
// The parameter uniforms (Scope, Mask_Source, Luma_Key, Inertia, ...) are not
// declared here: the kit declares every parameter ahead of all program text.
#pragma once

namespace fx::shaders {

inline constexpr const char* kLibraryUniformsAndSpaces = R"GLSL(
// ---- library: uniforms and spaces
#define PI 3.14159265359
#define TAU 6.28318530718

uniform vec2 maxUV;
uniform sampler2D maskField;   // r mask, g small blur, b large blur, a luma
uniform vec2 fieldTexel;
uniform float beatClock;
uniform sampler2D motionField; // r motion history, g raw motion, b luma
uniform sampler2D physField;   // rg body velocity (uv/s), ba spring displacement (uv)
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;
uniform vec2 preTexel;
uniform sampler2D preFieldTex;
uniform vec4 preFieldFrame;  // field uv -> stage uv: xy scale, zw offset (the stage's margin)

// Heights use max(height, 1) so that a zero-sized target still gives finite values.
float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
float PX() { return 1.0 / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }
mat2 rot2(float a)
{
    float c = cos(a);
    float s = sin(a);
    return mat2(c, s, -s, c);
}
)GLSL";

}  // namespace fx::shaders
