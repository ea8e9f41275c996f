// The groups of cases, added to the suite in this order by main.cpp.
#pragma once

#include "check.h"

namespace wintest {

void AddPlatformCases(Suite& suite);      // platform/win32 directly: text, files, folders, output
void AddRegistrationCases(Suite& suite);  // exports, info records, capabilities
void AddParameterCases(Suite& suite);     // the 26 parameters
void AddLifecycleCases(Suite& suite);     // instantiate / process / de-instantiate, contexts
void AddLookCases(Suite& suite);          // rendered frames
void AddBadInputCases(Suite& suite);      // what a careless host may send
void AddPerfFolderCases(Suite& suite);    // the perf log in a non-ASCII folder, in a child process

// The child side of the perf folder case (main.cpp's "--perf-child").
int RunPerfChild();

}  // namespace wintest
