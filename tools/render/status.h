// How nacrel-render fails: every step returns a Status, and main turns the
// first failure into a one-line message and the exit code below, so a script
// can tell a typo from a broken plug-in from a full disk.
#pragma once

#include <string>

namespace render {

enum ExitCode : int {
    kExitOk = 0,
    kExitPlugin = 1,       // the plug-in failed to load, answered FF_FAIL or broke the GL state contract
    kExitUsage = 2,        // bad command line: unknown option, parameter or item, bad value or size
    kExitInput = 3,        // the input cannot be read or decoded
    kExitOutput = 4,       // the output cannot be written or encoded
    kExitEnvironment = 5,  // no GL context, ffmpeg missing
    kExitInterrupted = 130,
};

struct Status {
    int code = kExitOk;
    std::string message;

    bool ok() const { return code == kExitOk; }
    static Status Ok() { return {}; }
};

inline Status Fail(int code, std::string message) { return Status{code, std::move(message)}; }

}  // namespace render
