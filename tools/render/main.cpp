// nacrel-render: an FFGL host on the command line. It loads an effect
// (Nacrel by default), feeds it frames the way a live host does (time, beat,
// parameters, one input texture per frame) in a headless OpenGL context, and
// writes the result as a video, PNGs or a contact sheet. `--help` lists it all.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "render/interrupt.h"
#include "render/options.h"
#include "render/run.h"

namespace {

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The tool is built as build/tools/nacrel-render, the plug-in as
// build/Nacrel.so: found from where the executable is, not from the current
// folder, so the tool works when run from anywhere.
std::string DefaultPlugin() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "Nacrel.so";
    std::string dir(buf, size_t(n));
    dir = dir.substr(0, dir.find_last_of('/'));
    const std::string parent = dir.substr(0, dir.find_last_of('/'));
    for (const std::string& candidate : {parent + "/Nacrel.so", dir + "/Nacrel.so"})
        if (IsFile(candidate)) return candidate;
    return parent + "/Nacrel.so";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace render;
    RunContext run;
    Status status = ParseOptions(argc, argv, &run.options);
    if (!status.ok()) {
        std::fprintf(stderr, "nacrel-render: %s\n", status.message.c_str());
        return status.code;
    }
    const Options& o = run.options;
    if (o.help) {
        std::fputs(UsageText(), stdout);
        return kExitOk;
    }
    InstallInterruptHandlers();
    run.pluginPath = o.plugin.empty() ? DefaultPlugin() : o.plugin;
    if (!IsFile(run.pluginPath)) {
        std::fprintf(stderr, "nacrel-render: no plug-in at '%s'%s\n", run.pluginPath.c_str(),
                     o.plugin.empty() ? ": build it (cmake --build build) or pass --plugin PATH" : "");
        return kExitPlugin;
    }
    run.progress = Progress::StyleFor(stderr, o.quiet);
    run.note = [quiet = o.quiet](const std::string& text) {
        if (!quiet) std::fprintf(stderr, "nacrel-render: %s\n", text.c_str());
    };
    run.warn = [](const std::string& text) { std::fprintf(stderr, "nacrel-render: warning: %s\n", text.c_str()); };

    if (o.listParams)
        status = ListParams(run);
    else if (o.sheet)
        status = RenderSheet(run);
    else
        status = RenderClip(run);
    // Ctrl-C reaches ffmpeg too, so the first failure seen may be its
    // broken pipe rather than our own check of the flag: say what happened.
    if (!status.ok() && Interrupted()) status = Fail(kExitInterrupted, "interrupted; nothing written");
    if (!status.ok()) {
        std::fprintf(stderr, "nacrel-render: error: %s\n", status.message.c_str());
        return status.code;
    }
    return kExitOk;
}
