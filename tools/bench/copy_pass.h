// The floor a frame is measured against: the host's own full-screen textured quad,
// the input texture drawn into the host framebuffer. No effect that reads its
// input and writes every output pixel can cost less, so the plug-in's frame as a
// multiple of it reads the same on a fast GPU and on a busy software renderer.
#pragma once

#include <string>

#include "headless/frame_io.h"

namespace bench {

class CopyPass {
public:
    CopyPass() = default;
    ~CopyPass();
    CopyPass(const CopyPass&) = delete;
    CopyPass& operator=(const CopyPass&) = delete;

    // Compiles the program and makes the vertex array (the current context).
    bool Create(std::string* error);
    // Draws `input` over all of `target`; leaves program, vertex array, texture
    // and framebuffer unbound.
    void Draw(const headless::InputTexture& input, const headless::HostFramebuffer& target) const;

private:
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
};

}  // namespace bench
