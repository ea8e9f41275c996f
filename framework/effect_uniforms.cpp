/*
 * Looks up where each uniform the framework may feed sits in one linked effect program, keeping -1
 * for any the program does not declare, then ties each sampler to a fixed unit from the unit
 * namespace. Resolve runs once after the program is made; each frame only binds textures to those
 * units and sets the other values.
 */
#include "framework/effect_uniforms.h"

namespace fx {

void EffectUniforms::Resolve(const host::Program& p, const std::vector<host::Param>& params) {
    kit.Resolve(p, params);
    inputTexture = p.Location("inputTexture");
    maxUV = p.Location("maxUV");
    fieldTexel = p.Location("fieldTexel");
    resolution = p.Location("resolution");
    maskField = p.Location("maskField");
    beatClock = p.Location("beatClock");
    motionField = p.Location("motionField");
    physField = p.Location("physField");
    inertiaField = p.Location("inertiaField");
    fxInertiaPre = p.Location("fxInertiaPre");
    revealField = p.Location("revealField");
    static const char* const kEcho[4] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
    // The four echo samplers fill echoTex in name order, so echoTex[i] later takes unit kEcho0 +
    // i, that is units 9 to 12.
    for (int i = 0; i < 4; ++i) echoTex[i] = p.Location(kEcho[i]);
    echoAge = p.Location("echoAge");
    echoCount = p.Location("echoCount");
    stateTex = p.Location("stateTex");
    stateTexel = p.Location("stateTexel");
    stateDt = p.Location("stateDt");
    stateIter = p.Location("stateIter");
    preTex = p.Location("preTex");
    preTexel = p.Location("preTexel");
    preFieldTex = p.Location("preFieldTex");
    preFieldFrame = p.Location("preFieldFrame");

    // Every sampler points at its own unit from the start, so a texture a frame does
    // not bind reads as empty there instead of falling back to unit 0, the input.
    const struct {
        GLint location;
        GLuint unit;
    } samplers[] = {
        {inputTexture, unit::kInput}, {maskField, unit::kMask},       {motionField, unit::kMotion},
        {preTex, unit::kPre},         {physField, unit::kPhys},       {revealField, unit::kReveal},
        {stateTex, unit::kState},     {inertiaField, unit::kInertia}, {preFieldTex, unit::kPreField},
        {echoTex[0], unit::kEcho0},   {echoTex[1], unit::kEcho0 + 1}, {echoTex[2], unit::kEcho0 + 2},
        {echoTex[3], unit::kEcho0 + 3},
    };
    for (const auto& s : samplers) {
        // glProgramUniform1i sets the unit on the program without making it current, so the
        // context's bound program stays as it was; samplers the program lacks (-1) are passed
        // over.
        if (s.location >= 0) glProgramUniform1i(p.Name(), s.location, static_cast<GLint>(s.unit));
    }
}

}  // namespace fx
