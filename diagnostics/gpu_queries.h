// The GL query calls the diagnostics make, behind an interface: the real one goes
// to the current GL context, tests substitute a scripted one to reach cases a
// real GPU will not produce on demand (results late, timestamps out of order).
#pragma once

#include <algorithm>
#include <cstdint>

namespace fx::diag {

class GpuQueries {
public:
    virtual ~GpuQueries() = default;
    virtual void Generate(int count, std::uint32_t* names) = 0;
    virtual void Delete(int count, const std::uint32_t* names) = 0;
    // GL_TIME_ELAPSED: only one may be open at a time.
    virtual void BeginTimeElapsed(std::uint32_t name) = 0;
    virtual void EndTimeElapsed() = 0;
    // glQueryCounter(name, GL_TIMESTAMP).
    virtual void RecordTimestamp(std::uint32_t name) = 0;
    // GL_QUERY_RESULT_AVAILABLE: never waits.
    virtual bool ResultAvailable(std::uint32_t name) = 0;
    // GL_QUERY_RESULT in nanoseconds: waits until the GPU has produced it.
    virtual std::uint64_t Result(std::uint32_t name) = 0;

    // Generates count names, all or none: when the driver gave any name 0 (out of
    // memory), they are deleted again and the answer is false. A query named 0
    // could never begin, and ending or waiting on it would fail for ever.
    bool GenerateAll(int count, std::uint32_t* names) {
        Generate(count, names);
        if (std::find(names, names + count, 0u) == names + count) return true;
        Delete(count, names);
        return false;
    }

    // Queries in the GL context current on the calling thread (GLEW entry points).
    static GpuQueries& Gl();
};

}  // namespace fx::diag
