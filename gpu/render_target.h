// A render target: a framebuffer with one colour texture (RGBA8, RGBA16F or RGBA32F),
// linear filtering, clamp to edge, no depth or stencil.
#pragma once

#include "host/gl.h"

namespace fx {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget() = default;  // Release() needs the GL context: owners call it
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Fails at once when the target exists (callers release first). On any failure
    // everything generated is deleted again. Bindings are left as found.
    bool Create(GLsizei width, GLsizei height, GLenum internalFormat);
    void Release();

    bool Exists() const { return framebuffer_ != 0; }
    GLuint Framebuffer() const { return framebuffer_; }
    GLuint Texture() const { return texture_; }
    GLsizei Width() const { return width_; }
    GLsizei Height() const { return height_; }
    GLenum Format() const { return format_; }

    // Clears to transparent black with its own viewport; the caller restores the viewport.
    void Clear() const;

private:
    GLuint framebuffer_ = 0;
    GLuint texture_ = 0;
    GLsizei width_ = 0;
    GLsizei height_ = 0;
    GLenum format_ = 0;
};

// Two targets used in ping-pong: a pass reads Current() and writes Next(), then Flip().
struct TargetPair {
    RenderTarget target[2];
    int index = 0;

    RenderTarget& Current() { return target[index]; }
    const RenderTarget& Current() const { return target[index]; }
    RenderTarget& Next() { return target[1 - index]; }
    void Flip() { index = 1 - index; }
    bool Exists() const { return target[0].Exists() && target[1].Exists(); }
    bool Create(GLsizei width, GLsizei height, GLenum internalFormat);
    void Release();
};

}  // namespace fx
