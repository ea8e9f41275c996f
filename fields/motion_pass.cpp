/*
 * Updates the motion history pair once per frame. The shader compares the input's luma with the
 * luma stored in the current side and writes the next side. The pair is then flipped, so the new
 * field becomes current.
 */
#include "fields/motion_pass.h"

#include "fields/motion_pass_glsl.h"
#include "gpu/pass.h"
#include "gpu/pass_shaders.h"

namespace fx {

bool MotionPass::Compile() {
    if (!program_.Compile(kFullScreenVertex, MotionFragment())) return false;
    inputTexture_ = program_.Location("inputTexture");
    prevTex_ = program_.Location("prevTex");
    maxUV_ = program_.Location("maxUV");
    fieldTexel_ = program_.Location("fieldTexel");
    sens_ = program_.Location("sens");
    decay_ = program_.Location("decay");
    warm_ = program_.Location("warm");
    return true;
}

void MotionPass::Release() { program_.Release(); }

void MotionPass::Run(const FrameContext& f, FieldSet& fields, float sens, float decay) const {
    TargetPair& motion = fields.motion;
    // Ensure sets motionWarm to 2. Raw motion is therefore zeroed for the first two runs after
    // creation, while the stored luma is not yet this input's.
    const float warm = fields.motionWarm == 0 ? 1.0f : 0.0f;
    RunPass(*f.quad, PassTarget::Of(motion.Next()), program_.Name(),
            PassInputs{{inputTexture_, 0, f.input}, {prevTex_, 1, motion.Current().Texture()}}, [&] {
                glUniform2f(maxUV_, f.maxUV[0], f.maxUV[1]);
                glUniform2f(fieldTexel_, f.fieldTexel[0], f.fieldTexel[1]);
                glUniform1f(sens_, sens);
                glUniform1f(decay_, decay);
                glUniform1f(warm_, warm);
            });
    motion.Flip();
    if (fields.motionWarm > 0) --fields.motionWarm;
}

}  // namespace fx
