// nacrel-render: an FFGL host on the command line. It loads an effect
// (Nacrel by default), feeds it frames the way a live host does (time, beat,
// parameters, one input texture per frame) in a headless OpenGL context, and
// writes the result as a video, PNGs or a contact sheet. `--help` lists it all.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "headless/default_plugin.h"
#include "headless/file_checks.h"
#include "headless/guarded_main.h"
#include "headless/interrupt.h"
#include "headless/printable.h"
#include "render/options.h"
#include "render/param_snapshot.h"
#include "render/snapshot_motion.h"
#include "render/run.h"

namespace {

int Run(int argc, char** argv) {
    using namespace render;
    RunContext run;
    Status status = ParseOptions(argc, argv, &run.options);
    if (!status.ok()) {
        std::fprintf(stderr, "nacrel-render: %s\n", headless::Printable(status.message).c_str());
        return status.code;
    }
    const Options& o = run.options;
    if (o.help) {
        std::fputs(UsageText(), stdout);
        return kExitOk;
    }
    if (!o.paramsFile.empty()) {
        std::vector<std::string> snapshot;
        std::string error;
        if (!ReadSnapshotFile(o.paramsFile, &snapshot, &error)) {
            std::fprintf(stderr, "nacrel-render: %s\n", headless::Printable(error).c_str());
            return kExitUsage;
        }
        run.options.sets.insert(run.options.sets.begin(), snapshot.begin(), snapshot.end());
        run.options.setsFromSnapshot = snapshot.size();
        if (!ReadMotionFile(o.paramsFile, &run.motion, &error)) {
            std::fprintf(stderr, "nacrel-render: %s\n", headless::Printable(error).c_str());
            return kExitUsage;
        }
    }
    // An offline render is not real time: the shaders' time must follow the
    // clip's (the host time passed every frame), or the flow would run at the
    // speed of the machine and no two renders would agree. The plug-in reads
    // the switch once per process, so it is set before the plug-in is loaded.
    setenv("FX_DEMO_CLOCK", "1", 0);
    headless::InstallInterruptHandlers();
    run.pluginPath = o.plugin.empty() ? headless::DefaultPluginPath() : o.plugin;
    if (!headless::Exists(run.pluginPath)) {  // anything else: the loader says what it is
        std::fprintf(stderr, "nacrel-render: no plug-in at '%s'%s\n", headless::Printable(run.pluginPath).c_str(),
                     o.plugin.empty() ? ": build it (cmake --build build) or pass --plugin PATH" : "");
        return kExitPlugin;
    }
    run.progress = Progress::StyleFor(stderr, o.quiet);
    run.note = [quiet = o.quiet](const std::string& text) {
        if (!quiet) std::fprintf(stderr, "nacrel-render: %s\n", headless::Printable(text).c_str());
    };
    run.warn = [](const std::string& text) {
        std::fprintf(stderr, "nacrel-render: warning: %s\n", headless::Printable(text).c_str());
    };

    if (o.listParams)
        status = ListParams(run);
    else if (o.sheet)
        status = RenderSheet(run);
    else
        status = RenderClip(run);
    // Ctrl-C reaches ffmpeg too, so the first failure seen may be its
    // broken pipe rather than our own check of the flag: say what happened.
    if (!status.ok() && headless::Interrupted()) status = Fail(kExitInterrupted, "interrupted; nothing written");
    if (!status.ok()) {
        std::fprintf(stderr, "nacrel-render: error: %s\n", headless::Printable(status.message).c_str());
        return status.code;
    }
    return kExitOk;
}

}  // namespace

// Whatever throws ends the run like any failure (headless/guarded_main.h).
int main(int argc, char** argv) {
    return headless::GuardedMain("nacrel-render", render::kExitEnvironment, [&] { return Run(argc, argv); });
}
