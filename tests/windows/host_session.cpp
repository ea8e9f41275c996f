/*
 * Gives each host-level case its starting point. The constructor creates a WGL context, makes it
 * current, then loads the plug-in from the path given to SetPluginPath. It stops at the first
 * failure, so plugin_ stays null and Ok() is false. Instantiate, Deinstantiate and Process run the
 * checked calls and turn a failed result or a broken rule into a failed check carrying the
 * report's description. The destructor de-initialises and unloads the plug-in while the context
 * still exists, and drops the context last.
 */
#include "host_session.h"

#include "check.h"

namespace wintest {
namespace {

// Empty until main calls SetPluginPath, so a session made earlier fails to load.
std::string g_pluginPath;

}  // namespace

void SetPluginPath(const std::string& utf8Path) { g_pluginPath = utf8Path; }
const std::string& PluginPath() { return g_pluginPath; }

HostSession::HostSession() {
    std::string error;
    context_ = WglContext::Create(&error);
    // The context must be current before the plug-in is loaded. An early return here leaves
    // plugin_ null.
    if (!WCHECK_MSG(context_ != nullptr, error)) return;
    if (!WCHECK_MSG(context_->MakeCurrent(&error), error)) return;
    plugin_ = headless::Plugin::Load(g_pluginPath, &error);
    WCHECK_MSG(plugin_ != nullptr, error);
}

HostSession::~HostSession() {
    // Deinitialise runs while the context is still alive, because context_ is reset only after the
    // plug-in is unloaded.
    if (plugin_) plugin_->Deinitialise();
    plugin_.reset();
    context_.reset();
}

int HostSession::IndexOf(const std::string& name) {
    // If NumParameters fails, n is 0 and the result is -1. A name lookup that fails compares as ""
    // and never matches a real name.
    const uint32_t n = plugin_->NumParameters().value_or(0);
    for (uint32_t i = 0; i < n; ++i) {
        if (plugin_->ParameterName(i).value_or("") == name) return static_cast<int>(i);
    }
    return -1;
}

void* HostSession::Instantiate(uint32_t width, uint32_t height) {
    const headless::InstanceReport r = headless::InstantiateChecked(*plugin_, {0, 0, width, height});
    WCHECK_MSG(r.Ok(), r.Describe());
    return r.instance;
}

void HostSession::Deinstantiate(void* instance) {
    const headless::CallReport r = headless::DeinstantiateChecked(*plugin_, instance);
    WCHECK_MSG(r.Ok(), r.Describe("de-instantiate"));
}

bool HostSession::Process(void* instance, const headless::InputTexture& input,
                          const headless::HostFramebuffer& target) {
    // The viewport starts at the origin and covers the whole target, for example {0, 0, 96, 54}
    // for a 96x54 target.
    const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(target.Width()),
                                            static_cast<uint32_t>(target.Height())};
    const headless::CallReport r = headless::ProcessChecked(*plugin_, instance, {&input}, target, viewport);
    return WCHECK_MSG(r.Ok(), r.Describe("process"));
}

bool HostSession::MakeInput(headless::InputTexture& input, int width, int height, double t,
                            headless::FigureBackground background) {
    std::string error;
    // Creates the texture, then uploads the figure at time t. A failure in either step is a failed
    // check and returns false.
    if (!WCHECK_MSG(input.Create(width, height, 0, 0, &error), error)) return false;
    return WCHECK_MSG(input.Upload(headless::SyntheticFigure(width, height, t, background), &error), error);
}

}  // namespace wintest
