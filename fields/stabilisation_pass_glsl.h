// GLSL of the input stabilisation: the input's alpha follows an adaptive
// exponential filter (small changes slowly, steps of 0.45 or more at once, and
// always at least one 8-bit level toward the input until it gets there) and
// the colour is held where the current alpha has faded out. The target mirrors
// the whole input texture, padding included, so it is read at uv directly.
#pragma once

namespace fx {

inline constexpr const char* kStabilisationFragment = R"GLSL(#version 410 core
uniform sampler2D inputTexture;  // the host's input
uniform sampler2D prevTex;       // last frame's stabilised copy
uniform vec2 maxUV;              // picture part of the input texture
uniform float amin;              // share of the new frame taken for the smallest change
uniform float warm;              // 0 during the first two frames: pass the input through
in vec2 uv;
out vec4 fragColor;

void main()
{
    // A reduced copy (render scaling) has texels that straddle the picture's
    // border; reading no further than the last picture texel keeps the padding
    // out of the picture part of the copy. At full size this changes nothing.
    vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));
    vec4 c = texture(inputTexture, clamp(uv, halfTexel, maxUV - halfTexel));
    vec4 p = texture(prevTex, uv);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
    float as = c.a;
    if (warm > 0.5) {
        as = mix(p.a, c.a, k);
        // The copy stores 1/255 steps: a blend that moves less than half a step
        // would store the previous level again and stop short of the input for
        // ever (a faint trail where the performer has been, an opaque interior
        // held at 254). It moves one step toward the input instead, never past it.
        if (round(as * 255.0) == round(p.a * 255.0)) {
            as = c.a > p.a ? min(p.a + 1.0 / 255.0, c.a) : max(p.a - 1.0 / 255.0, c.a);
        }
    }
    vec3 rgb = vec3(0.0);
    if (c.a > 0.02) {
        rgb = c.rgb / c.a;
    } else if (p.a > 0.001) {
        rgb = p.rgb / p.a;  // the edge's last visible colour
    }
    fragColor = vec4(rgb * as, as);
}
)GLSL";

}  // namespace fx
