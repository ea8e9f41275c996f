// GpuQueries on the current GL context. When the timer-query entry points were
// not loaded (a context without GL 3.3 / ARB_timer_query) every call does
// nothing: results never become available and read as 0, so the instruments
// report no GPU time instead of calling through a null pointer.
#include <GL/glew.h>

#include "diagnostics/gpu_queries.h"

namespace fx::diag {

namespace {

class GlQueries final : public GpuQueries {
public:
    void Generate(int count, std::uint32_t* names) override {
        // Names of 0 (out of memory) tell the callers there is nothing to
        // measure with; the error the call raised is the host's to read.
        if (Loaded()) {
            glGenQueries(count, names);
        } else {
            for (int i = 0; i < count; ++i) names[i] = 0;
        }
    }
    void Delete(int count, const std::uint32_t* names) override {
        if (Loaded()) glDeleteQueries(count, names);
    }
    void BeginTimeElapsed(std::uint32_t name) override {
        if (Loaded() && name != 0) glBeginQuery(GL_TIME_ELAPSED, name);
    }
    void EndTimeElapsed() override {
        if (Loaded()) glEndQuery(GL_TIME_ELAPSED);
    }
    void RecordTimestamp(std::uint32_t name) override {
        if (Loaded() && name != 0) glQueryCounter(name, GL_TIMESTAMP);
    }
    bool ResultAvailable(std::uint32_t name) override {
        if (!Loaded() || name == 0) return false;
        GLint available = GL_FALSE;
        glGetQueryObjectiv(name, GL_QUERY_RESULT_AVAILABLE, &available);
        return available != GL_FALSE;
    }
    std::uint64_t Result(std::uint32_t name) override {
        if (!Loaded() || name == 0) return 0;
        GLuint64 value = 0;
        glGetQueryObjectui64v(name, GL_QUERY_RESULT, &value);
        return value;
    }

private:
    static bool Loaded() {
        return glGenQueries != nullptr && glDeleteQueries != nullptr && glBeginQuery != nullptr &&
               glEndQuery != nullptr && glQueryCounter != nullptr && glGetQueryObjectiv != nullptr &&
               glGetQueryObjectui64v != nullptr;
    }
};

static_assert(sizeof(GLuint) == sizeof(std::uint32_t), "GL names are 32-bit");

}  // namespace

GpuQueries& GpuQueries::Gl() {
    static GlQueries queries;
    return queries;
}

}  // namespace fx::diag
