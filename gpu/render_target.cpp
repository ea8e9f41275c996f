#include "gpu/render_target.h"

#include "gpu/pass.h"
#include "host/scoped_gl.h"

namespace fx {

bool RenderTarget::Create(GLsizei width, GLsizei height, GLenum internalFormat) {
    if (Exists()) return false;
    if (width <= 0 || height <= 0) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) return false;

    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &texture_);
    if (framebuffer_ == 0 || texture_ == 0) {
        Release();
        return false;
    }
    const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
    GLint previousUnpack = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &previousUnpack);
    if (previousUnpack != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (previousUnpack != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(previousUnpack));
    // A texture the driver could not give storage (out of memory) is an incomplete
    // attachment: completeness tells a failed allocation. The error it raised is
    // left where it is: the error flags are the host's (GL keeps only the first
    // error, so a read here could take the host's own), and after an out of
    // memory the host needs to see it.
    bool ok = false;
    {
        host::ScopedFramebuffer bind(framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!ok) {
        Release();
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = internalFormat;
    return true;
}

void RenderTarget::Release() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    framebuffer_ = 0;
    texture_ = 0;
    width_ = 0;
    height_ = 0;
    format_ = 0;
}

void RenderTarget::Clear() const {
    if (!Exists()) return;
    ScopedDrawFramebuffer bind(PassTarget::Of(*this));
    glViewport(0, 0, width_, height_);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool TargetPair::Create(GLsizei width, GLsizei height, GLenum internalFormat) {
    Release();
    if (!target[0].Create(width, height, internalFormat) || !target[1].Create(width, height, internalFormat)) {
        Release();
        return false;
    }
    return true;
}

void TargetPair::Release() {
    target[0].Release();
    target[1].Release();
    index = 0;
}

}  // namespace fx
