// The geometry of the debris drawing: one quad per group of 4 x 4 tiles of the
// output (64 x 64 pixels), drawn instanced, each kept by one of two programs and
// dropped by the other. The drawing program takes the groups where a tile's list
// holds pieces; the bare program the rest, where the picture is the effect alone
// and needs none of the drawing's work. Groups rather than single tiles: a
// software renderer sets up every triangle on the CPU, and 16 x 16 quads at
// 1920 x 1080 (8,160 of them, twice) cost as much as two full-frame copies; a
// tile of a group that lists nothing walks an empty list, which gives what the
// bare program gives.
#pragma once

namespace fx {

// After the version line, one of the two selections below and kDebrisReachGlsl
// (for TILE). Instance n is group (n % wide, n / wide); a group the program does
// not take becomes a point outside the clip volume, which draws nothing.
inline constexpr const char* kDebrisTileVertex = R"GLSL(
layout(location = 1) in vec2 vUV;  // the corner of the group, 0..1
const int GROUP = 4;  // tiles per side of a group (kDebrisTileGroup)
uniform sampler2D tileTex;
uniform vec2 viewSize;  // output pixels

out vec2 uv;

void main()
{
    ivec2 tiles = textureSize(tileTex, 0);
    ivec2 groups = (tiles + GROUP - 1) / GROUP;
    ivec2 group = ivec2(gl_InstanceID % groups.x, gl_InstanceID / groups.x);
    ivec2 first = group * GROUP;
    ivec2 last = min(first + GROUP, tiles) - 1;
    bool listed = false;
    for (int y = first.y; y <= last.y; ++y) {
        for (int x = first.x; x <= last.x; ++x) {
            // The drawing pass's own reading of a list (exact integers, clamped first).
            uvec4 bits = uvec4(clamp(texelFetch(tileTex, ivec2(x, y), 0), 0.0, 16777215.0));
            listed = listed || any(notEqual(bits, uvec4(0u)));
        }
    }
    // Groups at the right and top edges are cut at the output's edge.
    vec2 corner = min((vec2(group) + vUV) * float(TILE * GROUP), viewSize);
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
