// GLSL of the reveal history at input resolution: which pixels of the
// stabilised input changed since last frame, as a soft, fading trail. Isolated
// changed pixels do not count; a patch does. r = history, g = raw, b = 0, a = 1.
#pragma once

namespace fx {

inline constexpr const char* kRevealFragment = R"GLSL(#version 410 core
uniform sampler2D curTex;   // this frame's stabilised input
uniform sampler2D prevTex;  // last frame's stabilised input
uniform sampler2D histTex;  // last frame's reveal history
uniform vec2 texel;         // one texel of the target
uniform float thr;
uniform float decay;
uniform float warm;
in vec2 uv;
out vec4 fragColor;

float lum(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

float rawAt(vec2 q)
{
    vec4 cur = texture(curTex, q);
    vec4 prev = texture(prevTex, q);
    return step(thr, max(abs(lum(cur.rgb) - lum(prev.rgb)), abs(cur.a - prev.a) * 0.8));
}

void main()
{
    float n = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) n += rawAt(uv + vec2(float(i), float(j)) * texel);
    }
    float raw = smoothstep(2.5, 5.0, n) * warm;
    float hb = 0.5 * texture(histTex, uv).r +
               0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r +
                        texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r +
                        texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r +
                        texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
    float h = max(raw, hb * decay);
    fragColor = vec4(h, raw, 0.0, 1.0);
}
)GLSL";

}  // namespace fx
