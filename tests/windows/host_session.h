// What every host-level case starts from: a fresh WGL context made current and
// Nacrel.dll freshly loaded through its exports (and unloaded at the end), the
// way a Windows VJ host sees the plug-in.
#pragma once

#include <memory>
#include <string>

#include "headless/checked_calls.h"
#include "headless/frame_io.h"
#include "headless/plugin.h"
#include "headless/synthetic_figure.h"
#include "wgl_context.h"

namespace wintest {

// The plug-in every session loads: a full path with forward slashes (see
// compat/dlfcn.h). Set once by main.
void SetPluginPath(const std::string& utf8Path);
const std::string& PluginPath();

class HostSession {
public:
    HostSession();   // records a failed check when the context or the plug-in is missing
    ~HostSession();  // de-initialise, unload, drop the context

    bool Ok() const { return plugin_ != nullptr; }
    headless::Plugin& Plugin() { return *plugin_; }
    WglContext& Context() { return *context_; }

    // Host index of a parameter by name, or -1.
    int IndexOf(const std::string& name);
    // Code 18 and code 19 with the context-state contract checked; a failure or
    // a broken rule is a failed check.
    void* Instantiate(uint32_t width, uint32_t height);
    void Deinstantiate(void* instance);
    // Code 17 into `target` over the whole of it, checked the same way.
    bool Process(void* instance, const headless::InputTexture& input, const headless::HostFramebuffer& target);
    // The synthetic performer as input (premultiplied, bottom-up).
    bool MakeInput(headless::InputTexture& input, int width, int height, double t = 0.0,
                   headless::FigureBackground background = headless::FigureBackground::kTransparent);

private:
    std::unique_ptr<WglContext> context_;
    std::unique_ptr<headless::Plugin> plugin_;
};

}  // namespace wintest
