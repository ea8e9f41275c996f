/*
 * Counts live GL objects of the current context, one kind at a time, by asking each kind's glIs*
 * query about every name from 1 up to a bound. The table kKinds pairs each kind's label, its
 * GlObjectCounts field, a way to get a fresh name and its glIs* query. Equality, Describe,
 * CountGlObjects and DescribeObjectChange all walk that one table, so a kind added there is
 * counted, compared and printed in the same order everywhere.
 */
#include "headless/object_count.h"

#include <algorithm>

#include "headless/host_gl.h"

namespace headless {
namespace {

// A name of a kind generated and given back at once: never bound, so no
// binding of the context changes.
template <PFNGLGENTEXTURESPROC HostGL::*Gen, PFNGLDELETETEXTURESPROC HostGL::*Delete>
GLuint Fresh(const HostGL& gl) {
    GLuint n = 0;
    (gl.*Gen)(1, &n);
    (gl.*Delete)(1, &n);
    return n;
}

// Programs and shaders have no glGen* form: glCreate* returns the name itself, and it is deleted
// before the name is used as the probe bound.
GLuint FreshProgram(const HostGL& gl) {
    const GLuint n = gl.CreateProgram();
    gl.DeleteProgram(n);
    return n;
}

GLuint FreshShader(const HostGL& gl) {
    const GLuint n = gl.CreateShader(GL_VERTEX_SHADER);
    gl.DeleteShader(n);
    return n;
}

// `live` has the glIsTexture type because every glIs* query takes a GLuint and returns a
// GLboolean.
struct Kind {
    const char* name;
    int GlObjectCounts::*field;
    GLuint (*fresh)(const HostGL&);
    PFNGLISTEXTUREPROC HostGL::*live;
};

// This order is the order of the kinds in Describe and DescribeObjectChange output.
constexpr Kind kKinds[] = {
    {"textures", &GlObjectCounts::textures, Fresh<&HostGL::GenTextures, &HostGL::DeleteTextures>, &HostGL::IsTexture},
    {"framebuffers", &GlObjectCounts::framebuffers, Fresh<&HostGL::GenFramebuffers, &HostGL::DeleteFramebuffers>,
     &HostGL::IsFramebuffer},
    {"renderbuffers", &GlObjectCounts::renderbuffers, Fresh<&HostGL::GenRenderbuffers, &HostGL::DeleteRenderbuffers>,
     &HostGL::IsRenderbuffer},
    {"buffers", &GlObjectCounts::buffers, Fresh<&HostGL::GenBuffers, &HostGL::DeleteBuffers>, &HostGL::IsBuffer},
    {"vertex arrays", &GlObjectCounts::vertexArrays, Fresh<&HostGL::GenVertexArrays, &HostGL::DeleteVertexArrays>,
     &HostGL::IsVertexArray},
    {"programs", &GlObjectCounts::programs, FreshProgram, &HostGL::IsProgram},
    {"shaders", &GlObjectCounts::shaders, FreshShader, &HostGL::IsShader},
    {"queries", &GlObjectCounts::queries, Fresh<&HostGL::GenQueries, &HostGL::DeleteQueries>, &HostGL::IsQuery},
    {"samplers", &GlObjectCounts::samplers, Fresh<&HostGL::GenSamplers, &HostGL::DeleteSamplers>, &HostGL::IsSampler},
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

GlObjectCounts CountGlObjects(unsigned minProbedName) {
    const HostGL& gl = GL();
    GlObjectCounts c;
    for (const Kind& k : kKinds) {
        // A driver that never reuses names gives a new one above every name it
        // ever gave; one that reuses them gives the lowest free one, and its
        // live names sit low, within minProbedName.
        const GLuint end = std::max<GLuint>(k.fresh(gl), minProbedName + 1);
        const auto live = gl.*k.live;
        int count = 0;
        // Name 0 is skipped, since GL never returns it from glGen* or glCreate*. The default bound
        // costs at least 16384 glIs* calls per kind.
        for (GLuint n = 1; n < end; ++n) count += live(n) ? 1 : 0;
        c.*k.field = count;
    }
    return c;
}

std::string DescribeObjectChange(const GlObjectCounts& before, const GlObjectCounts& after) {
    std::string s;
    for (const Kind& k : kKinds) {
        // Unchanged kinds are left out, so equal snapshots give an empty string.
        if (before.*k.field == after.*k.field) continue;
        if (!s.empty()) s += ", ";
        s += std::string(k.name) + " " + std::to_string(before.*k.field) + " -> " + std::to_string(after.*k.field);
    }
    return s;
}

}  // namespace headless
