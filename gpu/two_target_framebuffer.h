// A framebuffer that draws into the textures of two render targets at once
// (colour attachments 0 and 1), so that a pass with two outputs runs as one draw.
// It owns only the framebuffer: the targets keep their textures and must outlive it.
#pragma once

#include "gpu/pass.h"
#include "gpu/render_target.h"

namespace fx {

class TwoTargetFramebuffer {
public:
    TwoTargetFramebuffer() = default;
    ~TwoTargetFramebuffer() = default;  // Release() needs the GL context: owners call it
    TwoTargetFramebuffer(const TwoTargetFramebuffer&) = delete;
    TwoTargetFramebuffer& operator=(const TwoTargetFramebuffer&) = delete;

    // Fails at once when it exists; the two targets must exist and share a size.
    // Bindings are left as found.
    bool Create(const RenderTarget& first, const RenderTarget& second);
    void Release();

    bool Exists() const { return framebuffer_ != 0; }
    // Where a pass draws: both targets, over their whole size.
    PassTarget Target() const;

private:
    GLuint framebuffer_ = 0;
    GLsizei width_ = 0;
    GLsizei height_ = 0;
};

}  // namespace fx
