// nacrel-live's window and render loop: GLFW window with an OpenGL 4.1 core
// context, the plug-in (LiveHost), the input (SourceFeed), the ImGui panel,
// scripted steps, screenshots and snapshots.
#pragma once

#include "live/live_options.h"

namespace live {

// Runs until the window closes, the script quits or --frames are done;
// returns the exit code (render::ExitCode), after printing any error.
int RunLive(const LiveOptions& options);

}  // namespace live
