// Fragment stage of the atlas pass (384 x 256, a 32 x 32 tile per piece): pieces
// born this frame snapshot the effect around their birth spot into their tile;
// every other tile is copied over unchanged.
#pragma once

namespace fx {

inline constexpr const char* kDebrisAtlasFragment = R"GLSL(
uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;
uniform sampler2D s2Tex;
uniform float aspect;

in vec2 uv;
out vec4 fragColor;

void main()
{
    const vec2 tiles = vec2(12.0, 8.0);
    vec2 t = floor(uv * tiles);
    ivec2 piece = ivec2(int(t.y) * 12 + int(t.x), 0);
    vec4 s2 = texelFetch(s2Tex, piece, 0);
    if (s2.z < 0.5) {
        fragColor = texelFetch(prevAtlas, ivec2(gl_FragCoord.xy), 0);
        return;
    }
    vec2 loc = fract(uv * tiles) * 2.0 - 1.0;
    vec2 c = texelFetch(s0Tex, piece, 0).xy;
    fragColor = texture(fxTex, c + loc * s2.x * vec2(1.0 / aspect, 1.0));
}
)GLSL";

}  // namespace fx
