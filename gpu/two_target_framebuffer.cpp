/*
 * Builds one framebuffer whose colour attachments 0 and 1 are the textures of two existing render
 * targets of equal size, and describes it as a PassTarget so that one RunPass draw writes both
 * outputs. Create checks its inputs, attaches both textures and tests completeness. Release
 * deletes only the framebuffer.
 */
#include "gpu/two_target_framebuffer.h"

#include "host/scoped_gl.h"

namespace fx {

bool TwoTargetFramebuffer::Create(const RenderTarget& first, const RenderTarget& second) {
    if (Exists() || !first.Exists() || !second.Exists()) return false;
    if (first.Width() != second.Width() || first.Height() != second.Height()) return false;
    glGenFramebuffers(1, &framebuffer_);
    if (framebuffer_ == 0) return false;
    bool ok;
    {
        host::ScopedFramebuffer bind(framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first.Texture(), 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, second.Texture(), 0);
        // The draw buffers belong to this framebuffer: set once, not per frame.
        const GLenum outputs[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, outputs);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // An incomplete framebuffer is deleted again, so Exists stays false and Create may be retried.
    if (!ok) {
        Release();
        return false;
    }
    width_ = first.Width();
    height_ = first.Height();
    return true;
}

void TwoTargetFramebuffer::Release() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    width_ = 0;
    height_ = 0;
}

// The viewport origin stays at 0, 0 from PassTarget's defaults, covering both targets' shared
// size.
PassTarget TwoTargetFramebuffer::Target() const {
    PassTarget t;
    t.framebuffer = framebuffer_;
    t.bindFramebuffer = true;
    t.viewport[2] = width_;
    t.viewport[3] = height_;
    return t;
}

}  // namespace fx
