// nacrel-live: an FFGL host with a window. It plays an effect (Nacrel by
// default) live on the synthetic performer, a video, a still or a camera,
// with a panel of the plug-in's parameters; `--help` lists it all.
#include <cstdio>

#include "headless/guarded_main.h"
#include "headless/printable.h"

#include "live/live_app.h"
#include "live/live_options.h"

namespace {

int Run(int argc, char** argv) {
    live::LiveOptions options;
    const render::Status status = live::ParseLiveOptions(argc, argv, &options);
    if (!status.ok()) {
        std::fprintf(stderr, "nacrel-live: %s\n", headless::Printable(status.message).c_str());
        return status.code;
    }
    if (options.help) {
        std::fputs(live::LiveUsageText(), stdout);
        return render::kExitOk;
    }
    return live::RunLive(options);
}

}  // namespace

// Whatever throws ends the run like any failure (headless/guarded_main.h).
int main(int argc, char** argv) {
    return headless::GuardedMain("nacrel-live", render::kExitEnvironment, [&] { return Run(argc, argv); });
}
