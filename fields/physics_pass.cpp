/*
 * Advances the physics one frame with a single draw that writes the physics and spring pairs
 * through one framebuffer, then flips both pairs together. It reads smoothed.Current(), so the
 * smoothing pass must have run first for this frame's mask to be used.
 */
#include "fields/physics_pass.h"

#include "fields/physics_pass_glsl.h"
#include "gpu/pass.h"
#include "gpu/pass_shaders.h"

namespace fx {

bool PhysicsPass::Compile() {
    if (!program_.Compile(kFullScreenVertex, kPhysicsFragment)) return false;
    fieldTex_ = program_.Location("fieldTex");
    physTex_ = program_.Location("physTex");
    physVTex_ = program_.Location("physVTex");
    fieldTexel_ = program_.Location("fieldTexel");
    dt_ = program_.Location("dt");
    warm_ = program_.Location("warm");
    inertia_ = program_.Location("inertia");
    return true;
}

void PhysicsPass::Release() { program_.Release(); }

void PhysicsPass::Run(const FrameContext& f, FieldSet& fields, float inertia) const {
    // Both outputs read the same previous textures; the spring pair flips in step
    // with the physics pair, so one index names the current side of both.
    const float warm = fields.physicsWarm == 0 ? 1.0f : 0.0f;
    const PassInputs inputs{{fieldTex_, 0, fields.smoothed.Current().Texture()},
                            {physTex_, 1, fields.physics.Current().Texture()},
                            {physVTex_, 2, fields.spring.Current().Texture()}};
    // physicsOutput[i] draws into target[i] of both pairs, so 1 - index picks the side not being
    // read. For example, with index 0 the draw goes to physicsOutput[1] while the inputs read
    // target[0].
    const TwoTargetFramebuffer& output = fields.physicsOutput[1 - fields.physics.index];
    RunPass(*f.quad, output.Target(), program_.Name(), inputs, [&] {
        glUniform2f(fieldTexel_, f.fieldTexel[0], f.fieldTexel[1]);
        glUniform1f(dt_, f.frameInterval);
        glUniform1f(warm_, warm);
        glUniform1f(inertia_, inertia);
    });
    fields.physics.Flip();
    fields.spring.Flip();
    if (fields.physicsWarm > 0) --fields.physicsWarm;
}

}  // namespace fx
