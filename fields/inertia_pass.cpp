#include "fields/inertia_pass.h"

#include <algorithm>

#include "fields/inertia_pass_glsl.h"
#include "gpu/pass.h"
#include "gpu/pass_shaders.h"

namespace fx {

bool InertiaPass::Compile() {
    if (!program_.Compile(kFullScreenVertex, kInertiaFS)) return false;
    physTex_ = program_.Location("physTex");
    aspYX_ = program_.Location("aspYX");
    return true;
}

void InertiaPass::Release() { program_.Release(); }

void InertiaPass::Run(const FrameContext& f, FieldSet& fields) const {
    // The disc is round on the output: its x radius shrinks by the host viewport's aspect.
    const float aspYX = static_cast<float>(f.hostViewport[3]) / static_cast<float>(std::max(f.hostViewport[2], 1));
    RunPass(*f.quad, PassTarget::Of(fields.inertia), program_.Name(),
            PassInputs{{physTex_, 0, fields.physics.Current().Texture()}}, [&] { glUniform1f(aspYX_, aspYX); });
}

}  // namespace fx
