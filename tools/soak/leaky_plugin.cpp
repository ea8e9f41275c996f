// A plug-in that leaks on purpose, for the soak's own test: every call goes
// on to the plug-in named at build time (LEAKY_WRAPPED_PLUGIN), and every
// frame it renders keeps 8 KiB of heap for good, written to so that the pages
// are really in use. A soak that passes this has missed a leak.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/ffgl_abi.h"

namespace {

constexpr size_t kLeakPerFrame = 8 * 1024;

// The blocks kept, chained through their first bytes, so nothing can
// prove them unused and drop the allocation.
void* g_kept = nullptr;

ffgl::PlugMainFn Wrapped() {
    static ffgl::PlugMainFn main = [] {
        void* library = dlopen(LEAKY_WRAPPED_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "leaky plug-in: %s\n", dlerror());
            return ffgl::PlugMainFn(nullptr);
        }
        return reinterpret_cast<ffgl::PlugMainFn>(dlsym(library, "plugMain"));
    }();
    return main;
}

}  // namespace

FFGL_EXPORT void SetLogCallback(ffgl::LogFn) {}

FFGL_EXPORT ffgl::FFMixed plugMain(uint32_t code, ffgl::FFMixed input, void* instance) {
    const ffgl::PlugMainFn main = Wrapped();
    if (main == nullptr) return ffgl::MixedUInt(ffgl::kFail);
    if (code == ffgl::kProcessOpenGL) {
        void* block = std::malloc(kLeakPerFrame);
        if (block != nullptr) {
            std::memset(block, 0x5a, kLeakPerFrame);
            std::memcpy(block, &g_kept, sizeof g_kept);
            g_kept = block;
        }
    }
    return main(code, input, instance);
}
