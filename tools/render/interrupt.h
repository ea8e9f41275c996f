// Ctrl-C and SIGTERM stop a render cleanly: the handler only raises a flag,
// the frame loop sees it, and the usual error path removes the unfinished
// output and shuts the plug-in down in order.
#pragma once

namespace render {

// Also ignores SIGPIPE, so an encoder that dies shows up as a failed write
// (and its own error message) instead of killing us silently.
void InstallInterruptHandlers();
bool Interrupted();

}  // namespace render
