// Both instruments on a real GL context (llvmpipe here): the query calls are
// legal GL, results arrive, and everything made is deleted again.
#include <GL/glew.h>
// GLEW first: it refuses to follow a GL header.
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/gpu_queries.h"
#include "diagnostics/pass_timer.h"
#include "diagnostics/perf_log.h"
#include "diagnostics/perf_switch.h"
#include "platform/platform.h"
#include "tests/core/diagnostics_fakes.h"
#include "tests/support/gl_test_context.h"

namespace {

using fx::diag::GpuQueries;
using fx::diag::Slot;

class DiagnosticsGl : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(testsupport::MakeGlTestContextCurrent(&why)) << why;
        while (glGetError() != GL_NO_ERROR) {
        }
        // Some real GPU work to measure: clearing a 1024 x 1024 target.
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, 1024, 1024);
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }
    static void Work() {
        for (int i = 0; i < 4; ++i) {
            glClearColor(0.1f * i, 0.2f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }

    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};

TEST_F(DiagnosticsGl, CurrentContextIsTheEglOne) {
    EXPECT_NE(platform::CurrentGlContext(), nullptr);
    EXPECT_EQ(platform::CurrentGlContext(), static_cast<void*>(eglGetCurrentContext()));
}

TEST_F(DiagnosticsGl, PassTimerMeasuresEverySlotAndSkippedOnesNearZero) {
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    fx::diag::PassTimer timer(true, GpuQueries::Gl(), sink);
    const Slot slots[] = {Slot::Stab, Slot::Fields, Slot::Hist, Slot::Pre,
                          Slot::State, Slot::Main, Slot::Blit, Slot::Debris};
    // Two lines' worth; only the second is checked. llvmpipe reports a nonsense
    // first time-elapsed result in a fresh context (about the time since boot),
    // which the first line absorbs.
    for (int call = 0; call < 2 * fx::diag::PassTimer::kCallsPerLine; ++call) {
        for (Slot slot : slots) {
            timer.OpenSlot(slot);
            if (slot == Slot::Main) Work();  // every other slot's work is "skipped"
        }
        timer.EndFrame();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "one time-elapsed query active at a time";
    const std::vector<std::string> lines = diagtest::Lines(diagtest::Drain(sink));
    ASSERT_EQ(lines.size(), 2u);
    const std::string text = lines[1];
    double ms[8] = {};
    ASSERT_EQ(std::sscanf(text.c_str(),
                          "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf",
                          &ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], &ms[6], &ms[7]),
              8)
        << text;
    for (int i = 0; i < 8; ++i) EXPECT_GE(ms[i], 0.0) << i;
    // "blit" and "debris" did no work, as in a frame without scaling or debris.
    // (The empty slots before "main" are not checked: llvmpipe charges the
    // rasterisation of a whole batch to the empty queries issued earlier in it.)
    EXPECT_LT(ms[6], 0.5) << text;
    EXPECT_LT(ms[7], 0.5) << text;
    std::fclose(sink);
}

// The real queries, remembering the names they hand out.
class RecordingQueries final : public GpuQueries {
public:
    std::vector<std::uint32_t> names;
    void Generate(int count, std::uint32_t* out) override {
        GpuQueries::Gl().Generate(count, out);
        names.insert(names.end(), out, out + count);
    }
    void Delete(int count, const std::uint32_t* n) override { GpuQueries::Gl().Delete(count, n); }
    void BeginTimeElapsed(std::uint32_t name) override { GpuQueries::Gl().BeginTimeElapsed(name); }
    void EndTimeElapsed() override { GpuQueries::Gl().EndTimeElapsed(); }
    void RecordTimestamp(std::uint32_t name) override { GpuQueries::Gl().RecordTimestamp(name); }
    bool ResultAvailable(std::uint32_t name) override { return GpuQueries::Gl().ResultAvailable(name); }
    std::uint64_t Result(std::uint32_t name) override { return GpuQueries::Gl().Result(name); }
};

TEST_F(DiagnosticsGl, PerfLogGetsGpuSamplesAndReleasesItsQueries) {
    diagtest::ScopedEnv noPerf("FX_PERF", nullptr);
    diagtest::TempDir dir;
    const std::string folder = dir.Folder("perf", true);
    diagtest::Touch(folder + "perf_on");
    diagtest::FakeClock clock;
    clock.steady = 10.0;
    RecordingQueries queries;
    fx::diag::PerfSwitch perfSwitch([&] { return std::vector<std::string>{folder}; });
    fx::diag::PerfLog log(perfSwitch, queries, clock);
    for (int frame = 0; clock.steady < 15.0; ++frame) {
        clock.steady = 10.0 + frame * 0.125;
        log.BeginFrame();
        Work();
        clock.steady += 0.001;
        log.EndFrame(1024, 1024, 1.0f);
        glFinish();  // what a host's buffer swap would do between frames
    }
    const std::string text = diagtest::ReadFile(folder + "perf.log");
    const std::size_t at = text.find(" gpu ");
    ASSERT_NE(at, std::string::npos) << text;
    double gpuAverage = -1.0;
    ASSERT_EQ(std::sscanf(text.c_str() + at, " gpu %lf", &gpuAverage), 1);
    EXPECT_GE(gpuAverage, 0.0) << "GPU samples were read: " << text;

    ASSERT_EQ(queries.names.size(), 8u);
    for (std::uint32_t name : queries.names) EXPECT_TRUE(glIsQuery(name)) << name;
    log.Release();
    for (std::uint32_t name : queries.names) EXPECT_FALSE(glIsQuery(name)) << name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
