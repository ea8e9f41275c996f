// Core-library tests drive FXBase objects directly, in a real GL context with the
// plug-in's own entry points (GLEW) loaded, and look at internals no host sees.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/fx_base.h"
#include "headless/egl_context.h"
#include "headless/frame_io.h"
#include "headless/state_check.h"
#include "headless/synthetic_figure.h"
#include "host/gl.h"
#include "host/gl_loader.h"

// A small effect for pipeline tests: its picture encodes `resolution` (rg, in
// units of 2048 pixels) and the input's alpha (b).
class ProbeEffect : public fx::FXBase {
public:
    struct Options {
        bool ownMotionSens = false;
        std::string extraParam;  // declared before FinishSetup when not empty
        int make3D = 0;
        int scopeKind = 0;
        std::string source;  // the default probe source when empty
        bool pre = false;
        bool preField = false;  // with pre: the field stage
        int preFieldMargin = 0;  // ... with this many field texels beyond each edge
        int fixedPreWidth = 0, fixedPreHeight = 0;
        int stateIterations = 0;  // 0: no state pass
        int historyCount = 0;
        bool delayParam = false;  // declares Delay (default 0)
    };
    ProbeEffect() : ProbeEffect(Options()) {}
    explicit ProbeEffect(const Options& o) {
        AddRange("Probe", 0.0f, 1.0f, 0.5f);
        if (o.ownMotionSens) AddRange("Motion_Sens", 0.0f, 1.0f, 0.3f);
        if (!o.extraParam.empty()) AddRange(o.extraParam, 0.0f, 1.0f, 0.0f);
        if (o.delayParam) AddRange("Delay", 0.0f, 2.0f, 0.0f);
        if (o.pre) EnablePre(0.5f, 1036800.0, o.fixedPreWidth, o.fixedPreHeight);
        if (o.preField) EnablePreField(1, o.preFieldMargin);
        if (o.stateIterations > 0) EnableState(1.0f, o.stateIterations);
        if (o.historyCount > 0) EnableHistory(o.historyCount, 0.5f, 0.1f);
        FinishSetup(o.source.empty() ? DefaultSource() : o.source, o.make3D, 2, o.scopeKind);
    }
    static std::string DefaultSource() {
        // fxPre and fxState are there for the memory tests: the pre pass writes its uv
        // and constants, each state pass adds one and its iteration number.
        return "vec4 fxPre(vec2 uv)\n{\n    return vec4(uv, 0.25, -0.5);\n}\n"
               "vec4 fxState(vec2 uv)\n{\n    return stateCell(uv) + vec4(1.0, float(stateIter), 0.0, 0.0);\n}\n"
               "void main()\n{\n    vec2 uv = i_uv / maxUV;\n"
               "    fragColor = vec4(resolution / 2048.0, srcPM(uv).a, 1.0);\n}\n";
    }
};

class CoreGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        context_ = headless::GlContext::Create(&error);
        ASSERT_NE(context_, nullptr) << error;
        ASSERT_TRUE(context_->MakeCurrent(&error)) << error;
        ASSERT_TRUE(host::LoadGlEntryPoints());
    }
    void TearDown() override { context_.reset(); }

    // Instantiates an effect as the host interface does (defaults, GL init).
    static bool Init(fx::FXBase& effect, uint32_t w, uint32_t h) {
        effect.ResetParamsToDefaults();
        return effect.InitGL({0, 0, w, h});
    }

    // One frame into `target` with the viewport (x, y, w, h); checks the context
    // contract afterwards.
    uint32_t Frame(fx::FXBase& effect, const headless::InputTexture& input, const headless::HostFramebuffer& target,
                   int x, int y, int w, int h) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.Fbo());
        glViewport(x, y, w, h);
        const headless::FoundState found = headless::SnapshotFoundState();
        ffgl::FFGLTextureStruct tex = input.Describe();
        ffgl::FFGLTextureStruct* list[1] = {&tex};
        const uint32_t result = effect.ProcessOpenGL({1, list, target.Fbo()});
        const std::vector<std::string> broken = headless::CheckContextState(found);
        EXPECT_TRUE(broken.empty()) << headless::JoinLines(broken);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return result;
    }
    uint32_t Frame(fx::FXBase& effect, const headless::InputTexture& input, const headless::HostFramebuffer& target) {
        return Frame(effect, input, target, 0, 0, target.Width(), target.Height());
    }

    static void MakeInput(headless::InputTexture& input, int w, int h,
                          headless::FigureBackground bg = headless::FigureBackground::kTransparent) {
        ASSERT_TRUE(input.Create(w, h, 0, 0));
        ASSERT_TRUE(input.Upload(headless::SyntheticFigure(w, h, 0.0, bg)));
    }

    static void SetParam(fx::FXBase& e, const char* name, float value) {
        const int i = e.FindParam(name);
        ASSERT_GE(i, 0) << name;
        ASSERT_TRUE(e.SetParamValue(static_cast<size_t>(i), value));
    }

    std::unique_ptr<headless::GlContext> context_;
};
