// The pass wrappers: the GLSL that owns each effect program's real main and calls
// into the effect. A header (defines and globals) goes ahead of the safe-math
// group and the library, a main goes after the effect source.
//
// Main program: the effect's main runs as fxMainOrvo and reads fxUV wherever it
// wrote i_uv; around it the wrapper displaces fxUV by the body's inertia and
// post-processes the picture (2D-to-3D relief, motion reveal). Pre and state
// programs: the wrapper stores fxPre / fxState, clamped to what a half-float
// target holds.
#pragma once

namespace fx::shaders {

// Preceded by the switch definitions FX_GENERIC_INERTIA, FX_MAKE_3D and
// FX_MOTION_REVEAL.
inline constexpr const char* kMainWrapperHeader = R"GLSL(
vec2 fxUV;   // where the effect draws this pixel, displaced by inertia
vec2 fxUV0;  // the undisplaced position, for screen-fixed overlays
uniform sampler2D revealField;
uniform sampler2D inertiaField;
uniform float fxInertiaPre;
)GLSL";

// fxUV and fxUV0 are declared (never set) so that the same effect source
// compiles in every program.
inline constexpr const char* kPreWrapperHeader = R"GLSL(
#define FX_PRE 1
vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
)GLSL";

// The field stage of the pre pass: the effect's fxPreField once per field texel
// (and per texel of its margin, at a field uv outside 0..1), ahead of the pre
// pass, which reads it back filtered as preFieldTex.
inline constexpr const char* kPreFieldWrapperHeader = R"GLSL(
#define FX_PRE 1
#define FX_PRE_FIELD 1
vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
)GLSL";

inline constexpr const char* kStateWrapperHeader = R"GLSL(
#define FX_STATE 1
vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
)GLSL";

inline constexpr const char* kMainWrapperMain = R"GLSL(
// ---- main-pass wrapper
void main()
{
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
    if (Inertia > 0.0) {
        // The body's lag and overshoot, low-passed so that it moves as one piece.
        vec2 Dm;
        if (fxInertiaPre > 0.5) {
            Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
        } else {
            // Nine taps on a golden-angle spiral out to 0.04 of the image height.
            vec2 sum = vec2(0.0);
            float wsum = 0.0;
            for (int k = 0; k < 9; ++k) {
                float an = 2.39996 * float(k);
                float rr = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
                vec2 o = vec2(cos(an) * rr * resolution.y / resolution.x, sin(an) * rr);
                float w = k == 0 ? 2.0 : 1.0;
                sum += w * inertiaD(uv0 + o);
                wsum += w;
            }
            Dm = sum / wsum;
        }
        float dl = length(Dm);
        if (dl > 0.02) Dm *= 0.02 / dl;
        // No micro-jitter at rest: below 0.0015 uv the displacement vanishes.
        Dm *= smoothstep(0.0015, 0.005, dl);
        fxUV = i_uv - Dm * Inertia * maxUV;
    }
#endif
    fxMainOrvo();
#if FX_MAKE_3D
    if (Studio_3D > 0.001) {
        fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
    }
#endif
#if FX_MOTION_REVEAL
    if (Motion_Mode > 0.5 && Motion > 0.001) {
        // Still parts show the untouched input; the reveal field lives in the
        // input texture's frame, hence i_uv.
        float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
        fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
    }
#endif
}
)GLSL";

inline constexpr const char* kPreWrapperMain = R"GLSL(
// ---- pre-pass wrapper
void main()
{
    fragColor = clamp(fxPre(i_uv / maxUV), vec4(-65000.0), vec4(65000.0));
}
)GLSL";

inline constexpr const char* kPreFieldWrapperMain = R"GLSL(
// ---- pre-pass field-stage wrapper
void main()
{
    vec2 uv = (i_uv / maxUV - preFieldFrame.zw) / preFieldFrame.xy;
    fragColor = clamp(fxPreField(uv), vec4(-65000.0), vec4(65000.0));
}
)GLSL";

// Memory may not go negative.
inline constexpr const char* kStateWrapperMain = R"GLSL(
// ---- state-pass wrapper
void main()
{
    fragColor = clamp(fxState(i_uv / maxUV), vec4(0.0), vec4(65000.0));
}
)GLSL";

}  // namespace fx::shaders
