// The geometry of the debris drawing: one quad per 16 x 16 tile of the output,
// drawn instanced, each kept by one of two programs and dropped by the other. The
// drawing program takes the tiles whose list holds pieces; the bare program the
// rest, where the picture is the effect alone and needs none of the drawing's work.
#pragma once

namespace fx {

// After the version line, one of the two selections below and kDebrisReachGlsl
// (for TILE). Instance n is tile (n % wide, n / wide); a tile the program does not
// take becomes a point outside the clip volume, which draws nothing.
inline constexpr const char* kDebrisTileVertex = R"GLSL(
layout(location = 1) in vec2 vUV;  // the corner of the tile, 0..1
uniform sampler2D tileTex;
uniform vec2 viewSize;  // output pixels

out vec2 uv;

void main()
{
    ivec2 tiles = textureSize(tileTex, 0);
    ivec2 tile = ivec2(gl_InstanceID % tiles.x, gl_InstanceID / tiles.x);
    // The drawing pass's own reading of the list (exact integers, clamped first).
    uvec4 bits = uvec4(clamp(texelFetch(tileTex, tile, 0), 0.0, 16777215.0));
    bool listed = any(notEqual(bits, uvec4(0u)));
    // Tiles at the right and top edges are cut at the output's edge.
    vec2 corner = min((vec2(tile) + vUV) * float(TILE), viewSize);
    uv = corner / viewSize;
    gl_Position = takes(listed) ? vec4(uv * 2.0 - 1.0, 0.0, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
}
)GLSL";

// Whether a program takes a tile, from whether its list holds pieces.
inline constexpr const char* kDebrisTakesListedTiles = "bool takes(bool listed) { return listed; }\n";
inline constexpr const char* kDebrisTakesBareTiles = "bool takes(bool listed) { return !listed; }\n";

// The bare tiles: what the drawing's end gives with no piece (after the drawing
// head, before kDebrisDrawEnd).
inline constexpr const char* kDebrisBareMain = R"GLSL(
void main()
{
    vec4 f = texture(fxTex, uv);
    vec4 front = vec4(0.0);
    vec4 back = vec4(0.0);
    vec3 glowF = vec3(0.0);
    vec3 glowB = vec3(0.0);
    float floorShadow = 0.0;
)GLSL";

}  // namespace fx
