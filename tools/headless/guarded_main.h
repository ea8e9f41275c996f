// A tool's main, with whatever throws turned into an ordinary failure.
//
// Memory above all (a frame or sheet too large for the machine) must end a
// run like any other failure: the exception is caught here, so the stack
// unwinds first (pending files are removed, child processes reaped, threads
// joined) and one line says why, with the tool's documented exit code.
#pragma once

#include <cstdio>
#include <exception>
#include <new>

#include "headless/printable.h"

namespace headless {

template <typename Run>
int GuardedMain(const char* tool, int failure_code, Run run) {
    try {
        return run();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: error: out of memory\n", tool);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s\n", tool, Printable(e.what()).c_str());
    }
    return failure_code;
}

}  // namespace headless
