// GLSL of the inertia low-pass: the spring displacement averaged over a round
// disc of 0.04 picture heights, once per field texel. For very large outputs
// this replaces the same nine taps per output pixel in the main wrapper.
#pragma once

namespace fx {

inline constexpr const char* kInertiaFS = R"GLSL(#version 410 core
uniform sampler2D physTex;  // the physics field just written
uniform float aspYX;        // host viewport height / width: makes the disc round
in vec2 uv;
out vec4 fragColor;

void main()
{
    vec2 sum = vec2(0.0);
    float weight = 0.0;
    for (int k = 0; k < 9; ++k) {
        float angle = 2.39996 * float(k);  // golden angle
        float rr = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
        vec2 o = vec2(cos(angle) * rr * aspYX, sin(angle) * rr);
        float w = k == 0 ? 2.0 : 1.0;
        sum += w * texture(physTex, clamp(uv + o, 0.0, 1.0)).ba;
        weight += w;
    }
    fragColor = vec4(sum / weight, 0.0, 1.0);
}
)GLSL";

}  // namespace fx
