// Where the command-line hosts look for the plug-in when none is named: the
// Nacrel.so of their own build tree.
#pragma once

#include <string>

namespace headless {

// The tools are built as BUILD/tools/<tool> and the plug-in as BUILD/Nacrel.so:
// found from where the executable is, not from the current folder, so a tool
// works when run from anywhere. Falls back to a plug-in beside the executable,
// then to "Nacrel.so".
std::string DefaultPluginPath();

// True when path names a regular file (a plug-in worth trying to load).
bool IsRegularFile(const std::string& path);

}  // namespace headless
