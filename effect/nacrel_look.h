// The look of Nacrel as GLSL: a height field from the picture's luminance and the
// inflated silhouette tilts a normal; the reflected view picks a brightness from a
// banded environment that a palette colours. The flowing warp and the slope of the
// big smooth forms are drawn at reduced size in fxPre. The palette table CP and
// cpal() (effect/palettes.h) and the presets' constants PRESET_* (effect/presets.h)
// are put ahead of this text.
#pragma once

namespace nacrel {

// Height helpers of the look. smoothHTaps samples 12 directions, 0.5236 rad apart and turned by
// 0.26 rad. Each direction adds a tap of weight 1.5 at 4 texels and one of weight 1 at 9 texels,
// and the centre weighs 3. The weights total 3 + 12 × 2.5 = 33, so a uniform field luma comes back
// unchanged. fxPreField stores that height and the ±5-texel luma differences for the pre pass.
// smoothHSlope spreads those differences with the same weights. heightAt averages the source luma
// with weights 2 and four times 1, over 6.
inline constexpr const char* kLookHeights = R"GLSL(
// Smooth height: the field's luma over a wide disc (two rings of 12 taps, at 4
// and 9 field texels).
float smoothHTaps(vec2 p)
{
    vec2 e = fieldTexel;
    float sum = 3.0 * field(p).a;
    float weight = 3.0;
    for (int i = 0; i < 12; ++i) {
        float angle = float(i) * 0.5236 + 0.26;
        vec2 d = vec2(cos(angle), sin(angle));
        sum += 1.5 * field(p + d * e * 4.0).a + field(p + d * e * 9.0).a;
        weight += 2.5;
    }
    return sum / weight;
}

// The pre pass's field stage, one texel per field texel and per texel of its
// margin of 5 beyond each edge: x the smooth height at the texel (in the margin, at
// the nearest edge texel, so filtered reads at the edge give the edge's value), yz
// the field's luma 5 texels right minus 5 left, and up minus down, with the ends
// clamped to the picture as filtered reads of the field clamp them. Past the
// margin both ends clamp to the same texel: the differences are 0 there, as the
// stage's own clamp gives.
vec4 fxPreField(vec2 uv)
{
    ivec2 n = ivec2(floor(uv / fieldTexel));
    ivec2 last = textureSize(maskField, 0) - 1;
    float dx = texelFetch(maskField, clamp(n + ivec2(5, 0), ivec2(0), last), 0).a -
               texelFetch(maskField, clamp(n - ivec2(5, 0), ivec2(0), last), 0).a;
    float dy = texelFetch(maskField, clamp(n + ivec2(0, 5), ivec2(0), last), 0).a -
               texelFetch(maskField, clamp(n - ivec2(0, 5), ivec2(0), last), 0).a;
    vec2 edge = 0.5 * fieldTexel;
    return vec4(smoothHTaps(clamp(uv, edge, 1.0 - edge)), dx, dy, 0.0);
}

// The smooth height between field texels, read filtered from the stage: for the
// shading of Detail, where it strays from the taps far below what shows.
float smoothH(vec2 p) { return preFieldAt(p).x; }

// smoothHTaps(p + 5 texels) - smoothHTaps(p - 5 texels) across and up: the same
// disc of filtered taps over the stage's differences, which is the same sum in
// another order (the shifts are whole texels, so both ends of a difference are
// filtered with the same weights), at a quarter of the taps. Up to the picture's
// edge and past it too: the stage's margin holds the differences of the clamped
// ends out to where they are 0.
vec2 smoothHSlope(vec2 p)
{
    vec2 e = fieldTexel;
    vec2 sum = 3.0 * preFieldAt(p).yz;
    float weight = 3.0;
    for (int i = 0; i < 12; ++i) {
        float angle = float(i) * 0.5236 + 0.26;
        vec2 d = vec2(cos(angle), sin(angle));
        sum += 1.5 * preFieldAt(p + d * e * 4.0).yz + preFieldAt(p + d * e * 9.0).yz;
        weight += 2.5;
    }
    return sum / weight;
}

// Fine height: the input's luma over a five-tap cross of radius r pixels.
float heightAt(vec2 p, float r)
{
    vec2 o = vec2(r / resolution.x, r / resolution.y);
    return (2.0 * luma(srcRGB(p))
            + luma(srcRGB(p + vec2(o.x, 0.0))) + luma(srcRGB(p - vec2(o.x, 0.0)))
            + luma(srcRGB(p + vec2(0.0, o.y))) + luma(srcRGB(p - vec2(0.0, o.y)))) / 6.0;
}
)GLSL";

inline constexpr const char* kLookRimTube = R"GLSL(
// A glossy tube along the silhouette, premultiplied; rimTube3 with a second,
// finer layer of surface noise.
vec4 rimTube(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy)
{
    if (width <= 0.001) return vec4(0.0);
    vec2 pp = toP(uv);
    float nz = (fbm2(pp * 7.0 + vec2(0.0, time * 0.1)) - 0.5) * lumpy * 1.2
             + (vnoise(pp * 30.0) - 0.5) * lumpy * 0.25;
    return rimTubeShape(uv, width, c0, c1, hi, gloss, inset, nz);
}
)GLSL";

// nacrelWarp gives an offset only for Liquid and Mercury. It reads two fbm3 channels, the second
// shifted by 9.1, at P minus 2.5 times the inertial displacement, and subtracts 0.5 from each.
// fxPre clears its texel only where the mask is low and the field's blue is below 0.2, not main's
// 0.25, so its region reaches a little beyond what main shades. It scales the offset to UV by
// 0.006 for Mercury and 0.014 otherwise, the factors main applies to pre.xy, so the slope is read
// where main's warped position lands. For example, Preset 2.0 rounds to index 2, Mercury.
inline constexpr const char* kLookWarp = R"GLSL(
// The flowing domain warp, a P-space offset. The metal lags behind and overshoots
// the body through the inertial displacement.
vec2 nacrelWarp(vec2 uv, int preset, float t)
{
    if (preset != PRESET_LIQUID && preset != PRESET_MERCURY) return vec2(0.0);
    vec2 Ps = toP(uv) - inertiaP(uv) * 2.5;
    return vec2(fbm3(vec3(Ps * 3.0, t * 0.3)), fbm3(vec3(Ps * 3.0 + 9.1, t * 0.3))) - 0.5;
}

// Pre pass at reduced size: xy the warp, zw the slope of the big smooth forms at
// the warped position.
vec4 fxPre(vec2 uv)
{
    if (maskAt(uv) < 0.002 && field(uv).b < 0.2) return vec4(0.0);
    int preset = int(Preset + 0.5);
    vec2 w = nacrelWarp(uv, preset, time * Flow);
    vec2 wuv = uv + toUV(w) * (preset == PRESET_MERCURY ? 0.006 : 0.014);
    // The slope enters the main pass only through Liquid: with Liquid at exactly 0
    // it has no weight there, and its taps are left out. Any other
    // value a host sends, below the range too, gets the slope.
    if (Liquid == 0.0) return vec4(w, 0.0, 0.0);
    vec2 gsm = smoothHSlope(wuv) * 0.75;
    return vec4(w, gsm);
}
)GLSL";

// Smooth sets the fine height radius r = mix(2, 14, Smooth), 9.2 px at the default 0.6. The slope
// spans ±1.5r, so the five heightAt calls read 25 source pixels. The normal tilts by the coarse
// slope (2.2 × relief), the fine slope (0.3 × relief) and the inflation gradient (0.35 × relief);
// relief is 7.45 at Relief 0.7. Liquid 0.4 replaces 40% of the coarse slope with the pre pass's
// and keeps 66% of the fine one. Contrast 0.25 gives sharp 0.115, so env is remapped from
// 0.115–0.885 onto 0–1. Palette 3 is built from cosines. The rim tube goes over the body before
// the volume pass.
inline constexpr const char* kLookMain = R"GLSL(
void main()
{
    vec2 uv = i_uv / maxUV;
    vec2 P = toP(uv);
    float body = maskAt(uv);
    if (body < 0.002 && field(uv).b < 0.25) {
        fragColor = vec4(0.0);
        return;
    }
    int preset = int(Preset + 0.5);
    int pal = int(Palette + 0.5);
    float t = time * Flow;
    float r = mix(2.0, 14.0, Smooth);

    vec4 pre = preAt(uv);
    vec2 wuv = uv;
    if (preset == PRESET_LIQUID || preset == PRESET_MERCURY)
        wuv += toUV(pre.xy) * (preset == PRESET_MERCURY ? 0.006 : 0.014);

    // Fine height and its slope.
    vec2 o = vec2(1.5 * r / resolution.x, 1.5 * r / resolution.y);
    float hC = heightAt(wuv, r);
    vec2 g = vec2(heightAt(wuv + vec2(o.x, 0.0), r) - heightAt(wuv - vec2(o.x, 0.0), r),
                  heightAt(wuv + vec2(0.0, o.y), r) - heightAt(wuv - vec2(0.0, o.y), r));
    float relief = mix(1.5, 10.0, Relief);

    // Silhouette inflation and the coarse slope of the field luma.
    vec2 mg = fieldGrad(uv, 1) * 0.01;
    vec2 fe = fieldTexel * 2.0;
    vec2 gco = vec2(field(uv + vec2(fe.x, 0.0)).a - field(uv - vec2(fe.x, 0.0)).a,
                    field(uv + vec2(0.0, fe.y)).a - field(uv - vec2(0.0, fe.y)).a);

    // Liquid: big smooth forms first, fine detail second.
    gco = mix(gco, pre.zw, Liquid);
    g *= 1.0 - 0.85 * Liquid;
    hC = mix(field(uv).a, hC, 0.35);

    vec3 N = normalize(vec3(-(gco * relief * 2.2 + g * relief * 0.3) - mg * relief * 0.35, 1.0));
    if (preset == PRESET_FOIL) {
        // Foil: fine crinkles.
        N.xy += vec2(snoise(vec3(P * 55.0, t * 0.5)), snoise(vec3(P * 55.0 + 3.0, t * 0.5))) * 0.22;
        N = normalize(N);
    }
    if (preset == PRESET_RIPPLE) {
        // Ripple: concentric waves from a fixed centre.
        vec2 ctr = vec2(ASPECT() * 0.5, 0.55);
        float rr = length(P - ctr);
        N.xy += normalize(P - ctr + 1e-4) * sin(rr * 70.0 - t * 7.0) * 0.18;
        N = normalize(N);
    }
    vec3 R = reflect(vec3(0.0, 0.0, -1.0), N);

    float env;
    if (preset == PRESET_CONTOUR) {
        // Contour: topographic bands of the height.
        env = 0.5 + 0.5 * cos(TAU * (hC * Bands + t * 0.2));
        env = mix(env, 0.5 + 0.5 * R.y, 0.3);
    } else {
        float q = R.x * 0.35 + R.y * 0.9 + hC * 0.6 * (1.0 - 0.7 * Liquid);
        env = 0.5 + 0.5 * cos(TAU * (q * Bands * 0.25 * (1.0 - 0.5 * Liquid) + t * 0.15));
        env = mix(env, smoothstep(-0.05, 0.25, R.y), preset == PRESET_MERCURY ? 0.6 : 0.22);
    }
    float sharp = 0.46 * Contrast;
    env = smoothstep(sharp, 1.0 - sharp, env);
    env = pow(env, 1.35);

    vec3 col;
    if (pal == 3) {
        col = (0.5 + 0.5 * cos(TAU * (vec3(0.0, 0.33, 0.67) + env * 0.7 + hC * 0.6 + t * 0.05))) * (0.3 + 0.8 * env);
    } else {
        col = grad4(env, cpal(pal, 0), cpal(pal, 1), cpal(pal, 2), cpal(pal, 3));
    }
    float fres = pow(1.0 - clamp(N.z, 0.0, 1.0), 3.0);
    col += cpal(pal, 3) * fres * 0.12;
    col += pow(max(dot(N, normalize(vec3(-0.3, 0.5, 0.8))), 0.0), 60.0) * 0.6;
    // Detail keeps eyes and mouth readable. A term whose weight is exactly 0 is
    // left out (mixing in a finite value with weight 0 gives the first value
    // exactly); every other weight, negative ones too, follows the formula.
    if (Detail != 0.0) {
        float shade = luma(srcRGB(uv));
        if (Liquid != 0.0) shade = mix(shade, smoothH(uv), 0.35 * Liquid);
        col = mix(col, col * (0.55 + 0.9 * shade), Detail);
    }
    col *= Exposure;

    vec4 res = over(rimTube(uv, Rim_3D, cpal(pal, 1), cpal(pal, 2), cpal(pal, 3), 1.0, 0.7, 0.35), outPM(col, body));
    fragColor = safePM(vol3DPM(res, uv, Volume_3D));
}
)GLSL";

}  // namespace nacrel
