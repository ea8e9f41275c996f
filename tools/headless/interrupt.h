// Ctrl-C and SIGTERM end every tool in order: the handler only raises a flag,
// and the tool's loop sees it and takes its usual error path, which removes
// unfinished outputs and temporary files and shuts the plug-in down.
//
// The handlers are installed without SA_RESTART, so a tool waiting in a
// system call (a read from ffmpeg's pipe, a wait for a child) gets EINTR and
// can look at the flag, instead of the call resuming and the signal being
// lost until the wait ends, if ever.
#pragma once

namespace headless {

// Also ignores SIGPIPE, so a child that dies shows up as a failed write (and
// its own error message) instead of killing us silently.
void InstallInterruptHandlers();
bool Interrupted();

}  // namespace headless
