// GLSL of the mask field: the mask pass reduces the frame input to coverage and
// luma at 480 x H, the blur pass (run twice, horizontal then vertical) adds the
// soft (sigma 2 texels) and wide (sigma 12 texels) blurs of the coverage.
#pragma once

#include <string>

#include "fields/input_sampling_glsl.h"

namespace fx {

// r = coverage (2 x 2 supersample), a = luma x alpha.
// Declarations, then kInputSampling, then kMaskFragmentMain.
inline constexpr const char* kMaskFragmentHead = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 alpha, 1 luma key, 2 everything
uniform float lumaKey;
in vec2 uv;
out vec4 fragColor;

)GLSL";

inline constexpr const char* kMaskFragmentMain = R"GLSL(
void main()
{
    vec2 o = fieldTexel * 0.25;
    vec2 taps[4] = vec2[4](vec2(-o.x, -o.y), vec2(o.x, -o.y), vec2(-o.x, o.y), vec2(o.x, o.y));
    int mode = int(maskMode + 0.5);
    float m = 0.0;
    float l = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec4 c = texture(inputTexture, pictureTexCoord(uv + taps[i]));
        vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
        float y = lum(s);
        float mm = c.a;
        if (mode == 1) {
            // A soft key on the unpremultiplied luma; transparent input is never subject.
            mm = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * step(1e-4, c.a);
        } else if (mode == 2) {
            mm = 1.0;
        }
        m += mm;
        l += y * c.a;
    }
    fragColor = vec4(m * 0.25, 0.0, 0.0, l * 0.25);
}
)GLSL";

// Horizontal pass (passIndex 0): blurs r into g and b. Vertical pass (1): blurs g
// and b further. r and a pass through. Weights are normalised by their own sum,
// so a constant field stays constant at the clamped borders too.
inline constexpr const char* kBlurFragment = R"GLSL(#version 410 core
uniform sampler2D src;
uniform vec2 dir;         // one texel along the blur axis
uniform float passIndex;  // 0 horizontal, 1 vertical
in vec2 uv;
out vec4 fragColor;

void main()
{
    vec4 c = texture(src, uv);
    bool horizontal = passIndex < 0.5;

    float smallSum = 0.0;
    float smallWeight = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float w = exp(-float(i * i) / 8.0);
        vec4 s = texture(src, uv + dir * float(i));
        smallSum += w * (horizontal ? s.r : s.g);
        smallWeight += w;
    }

    // Sigma 4 taps at a 3-texel stride: sigma 12 texels from 15 reads.
    float largeSum = 0.0;
    float largeWeight = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float w = exp(-float(i * i) / 32.0);
        vec4 s = texture(src, uv + dir * float(i) * 3.0);
        largeSum += w * (horizontal ? s.r : s.b);
        largeWeight += w;
    }

    fragColor = vec4(c.r, smallSum / smallWeight, largeSum / largeWeight, c.a);
}
)GLSL";

// The mask pass's whole fragment text.
inline std::string MaskFragment() { return std::string(kMaskFragmentHead) + kInputSampling + kMaskFragmentMain; }

}  // namespace fx
