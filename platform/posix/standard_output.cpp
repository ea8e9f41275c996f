// Standard output and error through stdio, flushed so that a report shows up before a
// crash or a hung frame, and in order with what the host itself prints.
#include "../platform.h"

#include <cstdio>

namespace platform {

void StandardOutput(const char* text) {
    if (text == nullptr) return;
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void StandardError(const char* text) {
    if (text == nullptr) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

}  // namespace platform
