// nacrel-fuzz: libFuzzer's entry into the fuzzed host (fuzz_host.h). Built in
// a NACREL_FUZZ build; scripts/fuzz.sh runs it on the seed corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Mesa's software renderer through EGL without a window, before any EGL call.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // libFuzzer counts sessions; the host calls inside them are counted here.
    std::atexit([] {
        std::fprintf(stderr, "nacrel-fuzz: %llu host calls, %llu of them frames\n",
                     static_cast<unsigned long long>(fuzz::CallsMade()),
                     static_cast<unsigned long long>(fuzz::FramesMade()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSession(data, size);
    return 0;
}
