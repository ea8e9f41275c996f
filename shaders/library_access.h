// Common library, third piece: reading the input, the analysis fields and the
// pass memories. Filtered reads clamp their uv to 0..1 and unfiltered reads
// clamp their texel index, so no read ever leaves its texture.
#pragma once

namespace fx::shaders {

// srcRGB un-premultiplies and gives black where alpha is at most 1e-4 rather than divide by it.
// maskAt returns 1 when Scope is below 0.5, rounds Mask_Source to the nearest integer, keys luma
// over 0.04 either side of Luma_Key for source 1 and returns the input alpha for any other.
// fieldGrad divides each difference by its full span of three texels, for a slope per uv. bodyVelP
// and inertiaP stretch x by ASPECT into P space. field, motionAt and stateAt take uv directly,
// without maxUV. echoAt reads echoTex3 for every index but 0, 1 and 2.
inline constexpr const char* kLibraryInputAndFields = R"GLSL(
// ---- library: input, fields and memory
vec4 srcPM(vec2 p) { return texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV); }

vec3 srcRGB(vec2 p)
{
    vec4 x = srcPM(p);
    return x.a > 1e-4 ? x.rgb / x.a : vec3(0.0);
}

// The person mask at full resolution, as the Scope and Mask_Source parameters ask.
float maskAt(vec2 p)
{
    vec4 x = srcPM(p);
    if (Scope < 0.5) return 1.0;
    int source = int(Mask_Source + 0.5);
    if (source == 1) {
        vec3 s = x.a > 1e-4 ? x.rgb / x.a : vec3(0.0);
        // A fully transparent pixel is never part of the person, whatever its colour.
        return smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(s)) * step(1e-4, x.a);
    }
    return x.a;
}

vec4 field(vec2 p) { return texture(maskField, clamp(p, 0.0, 1.0)); }

// Central differences at +-1.5 texels; on the mask channels it points inwards.
vec2 fieldGrad(vec2 p, int ch)
{
    int c = clamp(ch, 0, 3);
    vec2 e = fieldTexel * 1.5;
    float dx = field(p + vec2(e.x, 0.0))[c] - field(p - vec2(e.x, 0.0))[c];
    float dy = field(p + vec2(0.0, e.y))[c] - field(p - vec2(0.0, e.y))[c];
    return vec2(dx, dy) / (2.0 * e);
}

vec4 motionAt(vec2 p) { return texture(motionField, clamp(p, 0.0, 1.0)); }
vec2 bodyVel(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).rg; }
vec2 inertiaD(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).ba; }

vec2 bodyVelP(vec2 p)
{
    vec2 v = bodyVel(p) * 1.6;
    return vec2(v.x * ASPECT(), v.y);
}

vec2 inertiaP(vec2 p)
{
    vec2 d = inertiaD(p);
    return vec2(d.x * ASPECT(), d.y) * Inertia;
}

// The texel under p, unfiltered, so that per-cell data is read exactly.
vec4 _texelUnder(sampler2D tex, vec2 p)
{
    ivec2 size = textureSize(tex, 0);
    // Clamped before the conversion: a float past the int range converts to an undefined int.
    ivec2 index = ivec2(clamp(p * vec2(size), vec2(0.0), vec2(size - ivec2(1))));
    return texelFetch(tex, index, 0);
}

vec4 stateAt(vec2 p) { return texture(stateTex, clamp(p, 0.0, 1.0)); }
vec4 stateCell(vec2 p) { return _texelUnder(stateTex, p); }
vec4 preAt(vec2 p) { return texture(preTex, clamp(p, 0.0, 1.0)); }
vec4 preCell(vec2 p) { return _texelUnder(preTex, p); }
// The pre pass's field stage (fxPreField), one texel per field texel, filtered;
// p is a field uv, which reaches past 0..1 as far as the stage's margin.
vec4 preFieldAt(vec2 p) { return texture(preFieldTex, clamp(p * preFieldFrame.xy + preFieldFrame.zw, 0.0, 1.0)); }

vec4 echoAt(int i, vec2 p)
{
    vec2 q = clamp(p, 0.0, 1.0);
    if (i == 0) return texture(echoTex0, q);
    if (i == 1) return texture(echoTex1, q);
    if (i == 2) return texture(echoTex2, q);
    return texture(echoTex3, q);
}
)GLSL";

}  // namespace fx::shaders
