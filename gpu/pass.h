// One pass of the framework: target, viewport, program, inputs on texture units,
// uniforms, one draw of the screen quad, and every binding put back afterwards.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "gpu/render_target.h"
#include "host/gl.h"
#include "host/scoped_gl.h"
#include "host/screen_quad.h"

namespace fx {

// A texture read by a pass: bound on `unit`, its sampler uniform set to that unit.
struct PassInput {
    GLint sampler;  // cached uniform location; -1 when the program does not read it
    GLuint unit;
    GLuint texture;
};

// Up to kMax inputs, held inline so that building a pass allocates nothing.
class PassInputs {
public:
    static constexpr std::size_t kMax = 16;
    PassInputs() = default;
    PassInputs(std::initializer_list<PassInput> list) {
        for (const PassInput& in : list) Add(in);
    }
    void Add(const PassInput& in) {
        if (count_ < kMax) items_[count_++] = in;
    }
    void Add(GLint sampler, GLuint unit, GLuint texture) { Add(PassInput{sampler, unit, texture}); }
    const PassInput* begin() const { return items_; }
    const PassInput* end() const { return items_ + count_; }

private:
    PassInput items_[kMax] = {};
    std::size_t count_ = 0;
};

// Where a pass draws: a render target with its own size at (0, 0), or the
// framebuffer bound on entry with a given viewport.
struct PassTarget {
    GLuint framebuffer = 0;
    bool bindFramebuffer = false;
    GLint viewport[4] = {0, 0, 0, 0};

    static PassTarget Of(const RenderTarget& target) {
        PassTarget t;
        t.framebuffer = target.Framebuffer();
        t.bindFramebuffer = true;
        t.viewport[2] = target.Width();
        t.viewport[3] = target.Height();
        return t;
    }
    static PassTarget Bound(const GLint viewport[4]) {
        PassTarget t;
        for (int i = 0; i < 4; ++i) t.viewport[i] = viewport[i];
        return t;
    }
};

// Binds the inputs on their units and sets their samplers; on exit unbinds every
// unit it bound and leaves unit 0 active.
class ScopedInputs {
public:
    explicit ScopedInputs(const PassInputs& inputs) : inputs_(inputs) {
        for (const PassInput& in : inputs_) {
            glActiveTexture(GL_TEXTURE0 + in.unit);
            glBindTexture(GL_TEXTURE_2D, in.texture);
            if (in.sampler >= 0) glUniform1i(in.sampler, static_cast<GLint>(in.unit));
        }
        glActiveTexture(GL_TEXTURE0);
    }
    ~ScopedInputs() {
        for (const PassInput& in : inputs_) {
            glActiveTexture(GL_TEXTURE0 + in.unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    ScopedInputs(const ScopedInputs&) = delete;
    ScopedInputs& operator=(const ScopedInputs&) = delete;

private:
    const PassInputs& inputs_;
};

// The draw and read framebuffers bound when the host's call arrived. RenderFrame
// holds one for the length of a frame, so that its passes put the host's bindings
// back from these values instead of asking the context before every pass: a query
// can stall a driver that runs GL on a thread of its own. Outside a frame (target
// creation, tests) the bindings are queried as usual. One render thread, so a
// plain static is enough.
class EntryFramebuffers {
public:
    EntryFramebuffers() : previous_(current_) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        current_ = this;
    }
    ~EntryFramebuffers() { current_ = previous_; }
    EntryFramebuffers(const EntryFramebuffers&) = delete;
    EntryFramebuffers& operator=(const EntryFramebuffers&) = delete;

    static const EntryFramebuffers* Current() { return current_; }

    GLint draw = 0;
    GLint read = 0;

private:
    EntryFramebuffers* previous_;
    static inline EntryFramebuffers* current_ = nullptr;
};

// Binds a pass's framebuffer for drawing and reading and rebinds the ones found
// on exit; a pass into the bound framebuffer binds nothing.
class ScopedDrawFramebuffer {
public:
    explicit ScopedDrawFramebuffer(const PassTarget& target) : active_(target.bindFramebuffer) {
        if (!active_) return;
        if (const EntryFramebuffers* entry = EntryFramebuffers::Current()) {
            draw_ = entry->draw;
            read_ = entry->read;
        } else {
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    }
    ~ScopedDrawFramebuffer() {
        if (active_) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
        }
    }
    ScopedDrawFramebuffer(const ScopedDrawFramebuffer&) = delete;
    ScopedDrawFramebuffer& operator=(const ScopedDrawFramebuffer&) = delete;

private:
    bool active_;
    GLint draw_ = 0;
    GLint read_ = 0;
};

// The one way a pass is drawn. `setUniforms` runs with the program in use and the
// inputs bound; `beforeDraw` and `afterDraw` are for hooks around the draw. The
// viewport is left at the pass's: the caller restores the host viewport after the
// group of passes it runs. `quad` is the screen quad, or anything else whose
// Draw() draws the pass's geometry (the debris drawing's tiles).
template <class Quad, class SetUniforms, class AfterDraw>
void RunPass(const Quad& quad, const PassTarget& target, GLuint program, const PassInputs& inputs,
             SetUniforms&& setUniforms, AfterDraw&& afterDraw) {
    if (program == 0) return;
    ScopedDrawFramebuffer framebuffer(target);
    glViewport(target.viewport[0], target.viewport[1], target.viewport[2], target.viewport[3]);
    host::ScopedProgram useProgram(program);
    ScopedInputs bound(inputs);
    setUniforms();
    quad.Draw();
    afterDraw();
}

template <class Quad, class SetUniforms>
void RunPass(const Quad& quad, const PassTarget& target, GLuint program, const PassInputs& inputs,
             SetUniforms&& setUniforms) {
    RunPass(quad, target, program, inputs, static_cast<SetUniforms&&>(setUniforms), [] {});
}

}  // namespace fx
