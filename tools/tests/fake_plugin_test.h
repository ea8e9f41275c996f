// A fixture that loads and initialises the fake plug-in (fake_plugin.cpp) in a
// fresh headless GL context, and de-initialises it after the test.
#pragma once

#include <memory>
#include <string>

#include "gl_test_context.h"
#include "headless/plugin.h"

class FakePluginTest : public GlContextTest {
protected:
    void SetUp() override {
        GlContextTest::SetUp();
        std::string error;
        plugin_ = headless::Plugin::Load(HEADLESS_FAKE_PLUGIN, &error);
        ASSERT_TRUE(plugin_) << error;
        ASSERT_EQ(plugin_->Initialise(), ffgl::kSuccess);
    }
    void TearDown() override {
        if (plugin_) {
            EXPECT_EQ(plugin_->Deinitialise(), ffgl::kSuccess);
        }
        plugin_.reset();
        GlContextTest::TearDown();
    }

    std::unique_ptr<headless::Plugin> plugin_;
};
