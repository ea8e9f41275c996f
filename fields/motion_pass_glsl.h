// GLSL of the motion field (480 x H): frame difference of the input's luma
// against the luma stored last frame, kept as a fading, slightly diffused
// history. r = history, g = raw motion of this frame, b = luma, a = 1.
#pragma once

#include <string>

#include "fields/input_sampling_glsl.h"

namespace fx {

// Declarations, then kInputSampling, then kMotionFragmentMain.
inline constexpr const char* kMotionFragmentHead = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform sampler2D prevTex;  // last frame's motion field
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;   // Motion_Sens
uniform float decay;  // per-frame share of the history kept
uniform float warm;   // 0 until the stored luma is this input's
in vec2 uv;
out vec4 fragColor;

)GLSL";

// Premultiplied colour: a change of alpha reads as a change of luma too.
inline constexpr const char* kMotionFragmentMain = R"GLSL(
void main()
{
    vec2 o = fieldTexel * 0.25;
    float Lc = 0.25 * (lum(texture(inputTexture, pictureTexCoord(uv + vec2(-o.x, -o.y))).rgb) +
                       lum(texture(inputTexture, pictureTexCoord(uv + vec2(o.x, -o.y))).rgb) +
                       lum(texture(inputTexture, pictureTexCoord(uv + vec2(-o.x, o.y))).rgb) +
                       lum(texture(inputTexture, pictureTexCoord(uv + vec2(o.x, o.y))).rgb));
    vec4 p = texture(prevTex, uv);
    float thr = mix(0.14, 0.012, sens);
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(Lc - p.b)) * warm;
    float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r +
                       texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r +
                       texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r +
                       texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
    // Trails blur out and fade; they never stick.
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    fragColor = vec4(hist, raw, Lc, 1.0);
}
)GLSL";

// The motion pass's whole fragment text.
inline std::string MotionFragment() { return std::string(kMotionFragmentHead) + kInputSampling + kMotionFragmentMain; }

}  // namespace fx
