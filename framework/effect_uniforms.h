// Locations of the framework's uniforms in an effect program (main, pre or state),
// resolved once when the program is made.
#pragma once

#include "host/kit_uniforms.h"
#include "host/program.h"

namespace fx {

struct EffectUniforms {
    host::KitUniforms kit;
    GLint inputTexture = -1, maxUV = -1, fieldTexel = -1, resolution = -1, maskField = -1, beatClock = -1;
    GLint motionField = -1, physField = -1, inertiaField = -1, fxInertiaPre = -1, revealField = -1;
    GLint echoTex[4] = {-1, -1, -1, -1};
    GLint echoAge = -1, echoCount = -1;
    GLint stateTex = -1, stateTexel = -1, stateDt = -1, stateIter = -1;
    GLint preTex = -1, preTexel = -1, preFieldTex = -1, preFieldFrame = -1;

    void Resolve(const host::Program& program, const std::vector<host::Param>& params);
    void Clear() { *this = EffectUniforms(); }
};

// Texture units of the framework's textures in the effect programs.
namespace unit {
constexpr GLuint kInput = 0, kMask = 1, kMotion = 3, kPre = 4, kPhys = 5, kReveal = 6, kPreField = 7, kState = 8,
                 kEcho0 = 9, kInertia = 15;
}

}  // namespace fx
