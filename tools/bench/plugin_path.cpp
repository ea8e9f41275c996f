/*
 * Parses the command line for the plug-in flag, shrinks argv to the program name plus the
 * arguments the parser left over, and picks the plug-in path from the flag, then the environment
 * variable, then the default.
 */
#include "bench/plugin_path.h"

#include <cstdlib>
#include <vector>

#include "headless/command_line.h"
#include "headless/default_plugin.h"

namespace bench {
bool TakePluginPath(int* argc, char** argv, std::string* path, std::string* error) {
    CLI::App app("nacrel-bench");
    headless::PrepareApp(app);
    headless::HostOptions host;
    headless::AddHostOptions(app, &host, headless::HostOptionSet::PluginOnly());  // the cases set their own
    std::vector<std::string> rest;
    if (!headless::ParseCommandLine(app, *argc, argv, error, &rest)) return false;
    // Google Benchmark's flags stay, in their order, for benchmark::Initialize.
    int out = 1;
    size_t next = 0;
    // One forward pass matches each left-over argument against argv in order, so argv[0] stays
    // first and the kept pointers keep their order.
    for (int i = 1; i < *argc; ++i)
        if (next < rest.size() && rest[next] == argv[i]) {
            argv[out++] = argv[i];
            ++next;
        }
    *argc = out;
    // out never exceeds the original *argc, so this writes at most into argv's own null slot.
    argv[out] = nullptr;
    if (!host.plugin.empty()) {
        *path = host.plugin;
    } else if (const char* env = std::getenv(kPluginEnv); env != nullptr && *env != '\0') {
        *path = env;
    } else {
        *path = headless::DefaultPluginPath();
    }
    return true;
}

}  // namespace bench
