// One FFGL plug-in driven the way a live host drives it: loaded and
// initialised once, instantiated in our GL context at the output size, then
// per frame the time (code 20, when the plug-in asks for host time), the beat
// (38) and one input texture handed to process (17).
//
// Every call made while the GL context is current, instance calls and
// parameter settings included, is followed by a check of the context-state
// contract (headless/state_check.h): a plug-in that leaves state behind fails
// the run with the rule it broke, instead of quietly corrupting the picture a
// real host would draw next.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless/egl_context.h"
#include "headless/frame_io.h"
#include "headless/object_count.h"
#include "headless/param_table.h"
#include "headless/plugin.h"
#include "render/status.h"

namespace render {

class HostSession {
public:
    using Warn = std::function<void(const std::string&)>;

    // Makes the GL context, loads `plugin_path`, reads its info and
    // initialises it (code 34). Failures: kExitEnvironment for the GL context,
    // kExitPlugin for the plug-in.
    static Status Open(const std::string& plugin_path, Warn warn, std::unique_ptr<HostSession>* out);
    // De-instantiates and de-initialises whatever is still live.
    ~HostSession();

    std::string PluginName() const;  // "Orvo Nacrel"

    // Code 18 at w×h, then host info (39). Also creates the host's input
    // texture and framebuffer of that size. One instance at a time.
    Status Instantiate(int width, int height);
    // Every parameter, display names included; known after the first
    // Instantiate (display names are an instance query).
    const std::vector<headless::ParamInfo>& Params() const { return params_; }
    Status Set(const headless::ParamSetting& setting);
    // One frame: uploads `input` (premultiplied RGBA, bottom-up, the instance's
    // size), sends time and beat, processes into a cleared framebuffer and
    // reads back the premultiplied result (bottom-up).
    Status RenderFrame(long frame, const std::vector<uint8_t>& input, double seconds, float bpm, float bar_phase,
                       std::vector<uint8_t>* output);
    // Code 19, checked; warns about GL objects the instance did not release.
    Status Deinstantiate();
    // Code 2. The session is finished afterwards.
    Status Close();

private:
    HostSession() = default;
    // Runs `call` (returning the FFGL result) with the contract checked after.
    Status Checked(const std::string& what, const std::function<uint32_t()>& call);
    Status Violation(const std::string& what, const std::vector<std::string>& broken) const;
    Status DescribeParams();
    void WarnGlErrors(const std::string& after);

    Warn warn_;
    std::unique_ptr<headless::GlContext> context_;
    std::unique_ptr<headless::Plugin> plugin_;
    std::string file_name_;  // the plug-in's file name, for messages
    std::string plugin_name_;
    bool initialised_ = false;
    bool wants_time_ = false;
    uint32_t input_count_ = 1;
    void* instance_ = nullptr;
    int width_ = 0, height_ = 0;
    headless::InputTexture input_;
    headless::HostFramebuffer target_;
    headless::GlObjectCounts objects_before_;
    std::vector<headless::ParamInfo> params_;
    bool warned_gl_errors_ = false;
};

}  // namespace render
