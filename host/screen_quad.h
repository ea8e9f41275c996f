// The kit's full-screen quad: two triangles over clip space, position at attribute 0
// and uv (0..1, origin bottom-left) at attribute 1.
#pragma once

#include "host/gl.h"

namespace host {

class ScreenQuad {
public:
    ScreenQuad() = default;
    ScreenQuad(const ScreenQuad&) = delete;
    ScreenQuad& operator=(const ScreenQuad&) = delete;

    bool Create();
    void Release();
    bool Valid() const { return vao_ != 0; }
    // Draws the six vertices; leaves no vertex array bound.
    void Draw() const;
    // Draws them `instances` times (gl_InstanceID tells a vertex shader which copy).
    void DrawInstanced(GLsizei instances) const;

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
};

}  // namespace host
