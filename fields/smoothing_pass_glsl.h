// GLSL of the mask smoothing: every channel of the finished mask field follows
// an adaptive exponential filter; changes of 0.35 or more pass at once.
#pragma once

namespace fx {

inline constexpr const char* kMaskSmoothingFragment = R"GLSL(#version 410 core
uniform sampler2D curTex;   // this frame's mask field
uniform sampler2D prevTex;  // last frame's smoothed field
uniform float amin;         // 1 = no smoothing
uniform float warm;         // 0 while the history is not yet written
in vec2 uv;
out vec4 fragColor;

void main()
{
    vec4 c = texture(curTex, uv);
    if (warm > 0.5) {
        vec4 p = texture(prevTex, uv);
        vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(c - p)), 0.0, 1.0);
        fragColor = mix(p, c, a);
    } else {
        // The history is not read at all, so undefined contents cannot leak in.
        fragColor = c;
    }
}
)GLSL";

}  // namespace fx
