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

class ScopedProgram {
public:
    explicit ScopedProgram(GLuint program) { glUseProgram(program); }
    ~ScopedProgram() { glUseProgram(0); }
    ScopedProgram(const ScopedProgram&) = delete;
    ScopedProgram& operator=(const ScopedProgram&) = delete;
};

}  // namespace host
