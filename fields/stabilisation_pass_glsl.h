// GLSL of the input stabilisation: the input's alpha follows an adaptive
// exponential filter (small changes slowly, steps of 0.45 or more at once, and
// always at least one 8-bit level toward the input until it gets there),
// decided as a whole level by the shader, and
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
    // The copy stores 1/255 levels, and the shader decides the level itself:
    // GLSL's round() and the store may each round a half either way, and where
    // they disagree a trail sticks or an interior holds short of 255. Halves go
    // up here, the same on every driver.
    float inputLevel = floor(c.a * 255.0 + 0.5);
    float level = inputLevel;
    if (warm > 0.5) {
        float previousLevel = floor(p.a * 255.0 + 0.5);
        level = floor(mix(p.a, c.a, k) * 255.0 + 0.5);
        // A blend that moves less than half a level would store the previous
        // level again and stop short of the input for ever (a faint trail where
        // the performer has been, an opaque interior held at 254): it moves one
        // level toward the input instead, never past it.
        if (level == previousLevel && inputLevel != previousLevel) {
            level = previousLevel + sign(inputLevel - previousLevel);
        }
    }
    float as = level / 255.0;
    vec3 rgb = vec3(0.0);
    if (c.a > 0.02) {
        rgb = c.rgb / c.a;
    } else if (p.a > 0.001) {
        rgb = p.rgb / p.a;  // the edge's last visible colour
    } else if (c.a > 0.0) {
        rgb = c.rgb / c.a;  // a faint input where nothing was: its own colour
    }
    // Colour at most alpha, whatever a division a few ulp off or the host's
    // picture gives.
    fragColor = vec4(min(rgb * as, vec3(as)), as);
}
)GLSL";

}  // namespace fx
