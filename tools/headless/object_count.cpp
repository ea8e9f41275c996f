#include "headless/object_count.h"

#include "headless/host_gl.h"

namespace headless {
namespace {

struct Kind {
    const char* name;
    int GlObjectCounts::*field;
};

constexpr Kind kKinds[] = {
    {"textures", &GlObjectCounts::textures},         {"framebuffers", &GlObjectCounts::framebuffers},
    {"renderbuffers", &GlObjectCounts::renderbuffers}, {"buffers", &GlObjectCounts::buffers},
    {"vertex arrays", &GlObjectCounts::vertexArrays}, {"programs", &GlObjectCounts::programs},
    {"shaders", &GlObjectCounts::shaders},           {"queries", &GlObjectCounts::queries},
    {"samplers", &GlObjectCounts::samplers},
};

}  // namespace

bool GlObjectCounts::operator==(const GlObjectCounts& o) const {
    for (const Kind& k : kKinds)
        if (this->*k.field != o.*k.field) return false;
    return true;
}

std::string GlObjectCounts::Describe() const {
    std::string s;
    for (const Kind& k : kKinds) {
        if (!s.empty()) s += ", ";
        s += std::string(k.name) + " " + std::to_string(this->*k.field);
    }
    return s;
}

GlObjectCounts CountGlObjects(unsigned maxName) {
    const HostGL& gl = GL();
    GlObjectCounts c;
    for (GLuint n = 1; n <= maxName; ++n) {
        c.textures += gl.IsTexture(n) ? 1 : 0;
        c.framebuffers += gl.IsFramebuffer(n) ? 1 : 0;
        c.renderbuffers += gl.IsRenderbuffer(n) ? 1 : 0;
        c.buffers += gl.IsBuffer(n) ? 1 : 0;
        c.vertexArrays += gl.IsVertexArray(n) ? 1 : 0;
        c.programs += gl.IsProgram(n) ? 1 : 0;
        c.shaders += gl.IsShader(n) ? 1 : 0;
        c.queries += gl.IsQuery(n) ? 1 : 0;
        c.samplers += gl.IsSampler(n) ? 1 : 0;
    }
    return c;
}

std::string DescribeObjectChange(const GlObjectCounts& before, const GlObjectCounts& after) {
    std::string s;
    for (const Kind& k : kKinds) {
        if (before.*k.field == after.*k.field) continue;
        if (!s.empty()) s += ", ";
        s += std::string(k.name) + " " + std::to_string(before.*k.field) + " -> " + std::to_string(after.*k.field);
    }
    return s;
}

}  // namespace headless
