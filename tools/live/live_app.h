// nacrel-live's run: the input (SourceFeed), the plug-in (LiveHost) and the
// window (LiveWindow) with its panel (host_panel.h), frame by frame, with the
// script (ScriptRunner), screenshots and snapshots.
#pragma once

#include "live/live_options.h"

namespace live {

// Runs until the window closes, the script quits or --frames are done;
// returns the exit code (render::ExitCode), after printing any error.
int RunLive(const LiveOptions& options);

}  // namespace live
