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
    for (int i = 0; i < 4; ++i) echoTex[i] = p.Location(kEcho[i]);
    echoAge = p.Location("echoAge");
    echoCount = p.Location("echoCount");
    stateTex = p.Location("stateTex");
    stateTexel = p.Location("stateTexel");
    stateDt = p.Location("stateDt");
    stateIter = p.Location("stateIter");
    preTex = p.Location("preTex");
    preTexel = p.Location("preTexel");
}

}  // namespace fx
