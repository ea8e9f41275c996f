/*
 * Keeps a full-screen quad in one vertex array and one buffer: Create uploads six vertices and
 * records their layout, Release deletes both, and the draw calls bind the array only while
 * drawing, doing nothing until Create succeeds.
 */
#include "host/screen_quad.h"

namespace host {
namespace {

// x, y, z, w, u, v per vertex.
constexpr GLfloat kVertices[] = {
    -1, -1, 0, 1, 0, 0,  1, -1, 0, 1, 1, 0,  1, 1, 0, 1, 1, 1,
    -1, -1, 0, 1, 0, 0,  1, 1, 0, 1, 1, 1,  -1, 1, 0, 1, 0, 1,
};
// Six floats give a 24-byte stride; uv starts 16 bytes in, after the four position floats.
constexpr GLsizei kStride = 6 * sizeof(GLfloat);

}  // namespace

bool ScreenQuad::Create() {
    // Releasing first lets a repeated Create replace its names instead of leaking them.
    Release();
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    if (vao_ == 0 || vbo_ == 0) {
        Release();
        return false;
    }
    GLint previousArrayBuffer = 0;
    // The array buffer binding is not vertex array state, so the host's binding is saved here and
    // restored below.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArrayBuffer);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kVertices, kVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(4 * sizeof(GLfloat)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousArrayBuffer));
    return true;
}

void ScreenQuad::Release() {
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    vao_ = 0;
    vbo_ = 0;
}

void ScreenQuad::Draw() const {
    if (vao_ == 0) return;
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

void ScreenQuad::DrawInstanced(GLsizei instances) const {
    if (vao_ == 0 || instances <= 0) return;
    glBindVertexArray(vao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, instances);
    glBindVertexArray(0);
}

}  // namespace host
