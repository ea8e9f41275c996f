// A fixture that gives each test a fresh headless GL context, current.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "headless/egl_context.h"
#include "headless/host_gl.h"

class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        context_ = headless::GlContext::Create(&error);
        ASSERT_TRUE(context_) << error;
        ASSERT_TRUE(context_->MakeCurrent(&error)) << error;
    }
    void TearDown() override { context_.reset(); }

    std::unique_ptr<headless::GlContext> context_;
};
