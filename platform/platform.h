// The few operating-system services the plug-in needs. One header, two sides:
// platform/posix (Linux builds and tests) and platform/win32 (the shipped DLL).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Environment variable look-up. Returns false when the variable is not set;
// a variable set to the empty string counts as set.
bool GetEnv(const char* name, std::string* value);
bool HasEnv(const char* name);

// Seconds of a monotonic clock, from an arbitrary origin.
double SteadySeconds();

// Wall-clock local time split into its fields (for log lines).
struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};
LocalTime NowLocal();

// Text for an attached debugger (OutputDebugStringA on Windows; nothing elsewhere).
void DebuggerOutput(const char* text);

// UTF-8 text for the process's standard output, written through at once. Dropped
// without harm when the process has none, as in a Windows host with no console.
void StandardOutput(const char* text);
// The same for standard error.
void StandardError(const char* text);

// A handle that identifies the GL context current on this thread
// (wglGetCurrentContext on Windows, eglGetCurrentContext or glXGetCurrentContext here).
// Null when no context is current.
void* CurrentGlContext();

// Folders in which the performance log looks for its marker and writes its log,
// in the order they are tried. Each ends with a path separator.
std::vector<std::string> PerfFolderCandidates();

// UTF-8 paths on every side (wide-character calls on Windows).
bool FileExists(const std::string& utf8Path);
std::FILE* OpenFile(const std::string& utf8Path, const char* mode);

}  // namespace platform
