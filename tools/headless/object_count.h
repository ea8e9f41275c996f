// Counts the live GL objects of the current context, kind by kind, so a test
// can check that everything a plug-in created was released.
//
// Probes, kind by kind, every name below a freshly generated one (given back at
// once, never bound, so no binding changes) and at least 1..minProbedName, with
// glIs*: a driver that never reuses names (Mesa's default) hands out each new
// name above every name it ever gave, so no live name escapes however many came
// and went before. glIs* reports an object only once it has
// state: a name from glGen* that was never bound (or a query never begun) does
// not count, which is also how the driver sees it. The host's own objects
// count too: compare a snapshot taken before with one taken after.
#pragma once

#include <string>

namespace headless {

struct GlObjectCounts {
    int textures = 0;
    int framebuffers = 0;
    int renderbuffers = 0;
    int buffers = 0;
    int vertexArrays = 0;
    int programs = 0;
    int shaders = 0;
    int queries = 0;
    int samplers = 0;

    bool operator==(const GlObjectCounts& o) const;
    bool operator!=(const GlObjectCounts& o) const { return !(*this == o); }
    // "textures 3, framebuffers 1, ..." (every kind).
    std::string Describe() const;
};

// Names probed whatever the fresh name: a driver that reuses names gives the
// lowest free one, and live names sit low unless thousands are alive at once.
constexpr unsigned kDefaultMinProbedName = 16384;

GlObjectCounts CountGlObjects(unsigned minProbedName = kDefaultMinProbedName);

// The kinds whose count changed, as "textures 4 -> 6, programs 2 -> 1";
// empty when equal.
std::string DescribeObjectChange(const GlObjectCounts& before, const GlObjectCounts& after);

}  // namespace headless
