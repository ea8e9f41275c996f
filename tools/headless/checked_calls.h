// Host calls wrapped the way a careful host makes them: set up what the host
// owns (framebuffer, viewport), snapshot the "as found" state, call, and check
// the context-state contract afterwards. The host context must be current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "headless/frame_io.h"
#include "headless/plugin.h"

namespace headless {

struct CallReport {
    uint32_t result = ffgl::kFail;
    std::vector<std::string> violations;  // broken state rules, see state_check.h
    bool Ok() const { return result == ffgl::kSuccess && violations.empty(); }
    // "code 17 returned FF_FAIL; texture 5 left bound to 2D on unit 3; ..."
    std::string Describe(const char* what) const;
};

struct InstanceReport {
    void* instance = nullptr;  // null when code 18 failed
    std::vector<std::string> violations;
    bool Ok() const { return instance != nullptr && violations.empty(); }
    std::string Describe() const;
};

// Code 18 with `viewport`, checked.
InstanceReport InstantiateChecked(Plugin& plugin, const ffgl::FFGLViewportStruct& viewport);

// Code 19, checked.
CallReport DeinstantiateChecked(Plugin& plugin, void* instance);

// Code 17: binds `target` as draw and read framebuffer, sets glViewport to
// `viewport` (which may start away from the origin), hands the inputs and the
// framebuffer name to the plug-in, checks the state, then puts back the
// framebuffer bindings and viewport it had before. Null inputs are skipped.
CallReport ProcessChecked(Plugin& plugin, void* instance, const std::vector<const InputTexture*>& inputs,
                          const HostFramebuffer& target, const ffgl::FFGLViewportStruct& viewport);
// The same with the texture descriptions as the host hands them over, which may
// say anything (sizes the texture does not have, a name that is no texture).
CallReport ProcessChecked(Plugin& plugin, void* instance, const std::vector<ffgl::FFGLTextureStruct>& textures,
                          const HostFramebuffer& target, const ffgl::FFGLViewportStruct& viewport);

}  // namespace headless
