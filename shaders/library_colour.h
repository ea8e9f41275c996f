// Common library, second piece: colour helpers and premultiplied compositing,
// including safePM, the guard every effect output passes before the host sees it.
// It stands before the input access because the luma key of maskAt uses luma.
#pragma once

namespace fx::shaders {

inline constexpr const char* kLibraryColourAndCompositing = R"GLSL(
// ---- library: colour and compositing
float luma(vec3 rgb) { return dot(rgb, vec3(0.299, 0.587, 0.114)); }

vec3 grad4(float t, vec3 s0, vec3 s1, vec3 s2, vec3 s3)
{
    float u = clamp(t, 0.0, 1.0) * 3.0;
    if (u < 1.0) return mix(s0, s1, u);
    if (u < 2.0) return mix(s1, s2, u - 1.0);
    return mix(s2, s3, u - 2.0);
}

// Packed 0xRRGGBB, as colour tables are usually written.
vec3 hex(int h)
{
    return vec3(float((h >> 16) & 255), float((h >> 8) & 255), float(h & 255)) / 255.0;
}

vec4 outPM(vec3 rgb, float a)
{
    float c = clamp(a, 0.0, 1.0);
    return vec4(clamp(rgb, 0.0, 1.0) * c, c);
}

vec4 safePM(vec4 x)
{
    // NaN and infinity are told by their exponent bits rather than isnan/isinf,
    // which some compilers fold away under relaxed float rules.
    uvec4 expo = floatBitsToUint(x) & uvec4(0x7f800000u);
    if (any(equal(expo, uvec4(0x7f800000u)))) return vec4(0.0);
    vec4 c = clamp(x, 0.0, 1.0);
    return vec4(min(c.rgb, vec3(c.a)), c.a);
}

vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// Lays a premultiplied overlay onto a straight colour and coverage that the
// caller keeps.
void hudOver(inout vec3 col, inout float alpha, vec4 hud)
{
    float na = hud.a + alpha * (1.0 - hud.a);
    if (na > 1e-4) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
    alpha = na;
}
)GLSL";

}  // namespace fx::shaders
