/*
 * Wraps the plug-in's instantiate, deinstantiate and process calls so each is bracketed by
 * SnapshotFoundState and CheckContextState, and returns the plug-in's result together with any
 * broken state rules as a report. Only ProcessChecked changes host-owned state: it binds the
 * target framebuffer and viewport, snapshots after that, and restores the caller's bindings
 * afterwards. The Describe methods join the outcome and every violation into one line, separated
 * by "; ".
 */
#include "headless/checked_calls.h"

#include "headless/host_gl.h"
#include "headless/state_check.h"

namespace headless {
namespace {

// Known codes get their FF_ names; any other value prints as its decimal number, e.g. 7 gives "7".
std::string ResultText(uint32_t r) {
    if (r == ffgl::kSuccess) return "FF_SUCCESS";
    if (r == ffgl::kFail) return "FF_FAIL";
    return std::to_string(r);
}

}  // namespace

std::string CallReport::Describe(const char* what) const {
    std::string s = std::string(what) + " returned " + ResultText(result);
    for (const auto& v : violations) s += "; " + v;
    return s;
}

std::string InstanceReport::Describe() const {
    std::string s = instance ? "instantiate (code 18) succeeded" : "instantiate (code 18) failed";
    for (const auto& v : violations) s += "; " + v;
    return s;
}

InstanceReport InstantiateChecked(Plugin& plugin, const ffgl::FFGLViewportStruct& viewport) {
    InstanceReport report;
    // The snapshot is taken right before the call, so CheckContextState judges only what the
    // plug-in itself left changed.
    const FoundState found = SnapshotFoundState();
    report.instance = plugin.Instantiate(viewport);
    report.violations = CheckContextState(found);
    return report;
}

CallReport DeinstantiateChecked(Plugin& plugin, void* instance) {
    CallReport report;
    const FoundState found = SnapshotFoundState();
    report.result = plugin.Deinstantiate(instance);
    report.violations = CheckContextState(found);
    return report;
}

CallReport ProcessChecked(Plugin& plugin, void* instance, const std::vector<const InputTexture*>& inputs,
                          const HostFramebuffer& target, const ffgl::FFGLViewportStruct& viewport) {
    std::vector<ffgl::FFGLTextureStruct> textures;
    for (const InputTexture* in : inputs)
        if (in != nullptr) textures.push_back(in->Describe());
    return ProcessChecked(plugin, instance, textures, target, viewport);
}

CallReport ProcessChecked(Plugin& plugin, void* instance, const std::vector<ffgl::FFGLTextureStruct>& textures,
                          const HostFramebuffer& target, const ffgl::FFGLViewportStruct& viewport) {
    const HostGL& gl = GL();
    // Taken before the host binds anything, this is what gets restored at the end, so the caller
    // sees its own framebuffers and viewport again.
    const FoundState before = SnapshotFoundState();

    // GL_FRAMEBUFFER sets both the draw and the read binding to the target.
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.Fbo());
    gl.Viewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
                static_cast<GLsizei>(viewport.height));

    CallReport report;
    // Taken after the host's own setup, so the target binding and the viewport count as found
    // state, not as changes made by the plug-in.
    const FoundState found = SnapshotFoundState();
    report.result = plugin.Process(instance, textures, target.Fbo());
    report.violations = CheckContextState(found);

    // Draw and read are put back one at a time, since the caller may have had different
    // framebuffers bound to each.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(before.drawFramebuffer));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(before.readFramebuffer));
    gl.Viewport(before.viewport[0], before.viewport[1], before.viewport[2], before.viewport[3]);
    return report;
}

}  // namespace headless
