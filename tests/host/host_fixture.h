// What every host-level test starts from: a real GL context and build/Nacrel.so
// loaded through its exports, seen exactly as a VJ host sees it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless/checked_calls.h"
#include "headless/egl_context.h"
#include "headless/frame_io.h"
#include "headless/object_count.h"
#include "headless/plugin.h"
#include "headless/state_check.h"
#include "headless/synthetic_figure.h"

// Each test gets a fresh GL context, made current, and a freshly loaded plug-in. TearDown
// deinitialises and drops the plug-in before dropping the context, so the plug-in shuts down while
// its context still exists.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        context_ = headless::GlContext::Create(&error);
        ASSERT_NE(context_, nullptr) << error;
        ASSERT_TRUE(context_->MakeCurrent(&error)) << error;
        // NACREL_PLUGIN_PATH comes from the build. On failure Load returns null and fills error,
        // which the assertion prints.
        plugin_ = headless::Plugin::Load(NACREL_PLUGIN_PATH, &error);
        ASSERT_NE(plugin_, nullptr) << error;
    }

    void TearDown() override {
        if (plugin_) plugin_->Deinitialise();
        plugin_.reset();
        context_.reset();
    }

    // Host index of a parameter by name, or -1.
    int IndexOf(const std::string& name) {
        // A failed count query counts as zero parameters, so the lookup returns -1. A failed name
        // query yields an empty name, so it matches only an empty name.
        const uint32_t n = plugin_->NumParameters().value_or(0);
        for (uint32_t i = 0; i < n; ++i) {
            if (plugin_->ParameterName(i).value_or("") == name) return static_cast<int>(i);
        }
        return -1;
    }

    void* Instantiate(uint32_t width, uint32_t height) {
        // A failure is a non-fatal expectation, so the caller still gets the pointer, possibly
        // null, to assert on.
        headless::InstanceReport r = headless::InstantiateChecked(*plugin_, {0, 0, width, height});
        EXPECT_TRUE(r.Ok()) << r.Describe();
        return r.instance;
    }

    void Deinstantiate(void* instance) {
        headless::CallReport r = headless::DeinstantiateChecked(*plugin_, instance);
        EXPECT_TRUE(r.Ok()) << r.Describe("de-instantiate");
    }

    // Uploads the synthetic performer as the input.
    void MakeInput(headless::InputTexture& input, int w, int h, double t = 0.0,
                   headless::FigureBackground bg = headless::FigureBackground::kTransparent) {
        std::string error;
        // ASSERT inside this void helper returns only from MakeInput; the calling test keeps
        // running unless it checks for failures.
        ASSERT_TRUE(input.Create(w, h, 0, 0, &error)) << error;
        ASSERT_TRUE(input.Upload(headless::SyntheticFigure(w, h, t, bg), &error)) << error;
    }

    std::unique_ptr<headless::GlContext> context_;
    std::unique_ptr<headless::Plugin> plugin_;
};
