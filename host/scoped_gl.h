// Scoped GL bindings that put the context back when the scope ends, in reverse
// order of setup. Hosts expect their context untouched after every call.
#pragma once

#include "host/gl.h"

namespace host {

// Binds a framebuffer for drawing and reading; rebinds the remembered draw and
// read framebuffers on exit.
class ScopedFramebuffer {
public:
    explicit ScopedFramebuffer(GLuint framebuffer) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~ScopedFramebuffer() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }
    ScopedFramebuffer(const ScopedFramebuffer&) = delete;
    ScopedFramebuffer& operator=(const ScopedFramebuffer&) = delete;

private:
    GLint draw_ = 0;
    GLint read_ = 0;
};

// Makes a texture unit active; unit 0 is active again on exit.
class ScopedTextureUnit {
public:
    explicit ScopedTextureUnit(GLuint unit) { glActiveTexture(GL_TEXTURE0 + unit); }
    ~ScopedTextureUnit() { glActiveTexture(GL_TEXTURE0); }
    ScopedTextureUnit(const ScopedTextureUnit&) = delete;
    ScopedTextureUnit& operator=(const ScopedTextureUnit&) = delete;
};

class ScopedProgram {
public:
    explicit ScopedProgram(GLuint program) { glUseProgram(program); }
    ~ScopedProgram() { glUseProgram(0); }
    ScopedProgram(const ScopedProgram&) = delete;
    ScopedProgram& operator=(const ScopedProgram&) = delete;
};

// Binds a 2D texture on the active unit; binds no texture there on exit.
class Scoped2DTexture {
public:
    explicit Scoped2DTexture(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }
    ~Scoped2DTexture() { glBindTexture(GL_TEXTURE_2D, 0); }
    Scoped2DTexture(const Scoped2DTexture&) = delete;
    Scoped2DTexture& operator=(const Scoped2DTexture&) = delete;
};

// Remembers the viewport and sets it back on exit.
class ScopedViewport {
public:
    ScopedViewport() { glGetIntegerv(GL_VIEWPORT, v_); }
    ~ScopedViewport() { glViewport(v_[0], v_[1], v_[2], v_[3]); }
    ScopedViewport(const ScopedViewport&) = delete;
    ScopedViewport& operator=(const ScopedViewport&) = delete;

private:
    GLint v_[4] = {0, 0, 0, 0};
};

}  // namespace host
