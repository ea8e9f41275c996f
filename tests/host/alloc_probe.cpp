// A module of its own that allocates in every way the C library and the C++
// runtime offer, so the allocation counter's test can watch it as it watches
// the plug-in. Each allocation is stored through a volatile pointer before it
// is freed, so the compiler cannot leave it out.
#include "alloc_probe.h"

#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <new>
#include <thread>

namespace {

void* volatile g_sink = nullptr;

void Keep(void* p) { g_sink = p; }

std::thread g_worker;
std::atomic<int> g_request{0};  // 1: allocate, 2: done, 3: stop

}  // namespace

extern "C" {

const char* AllocProbeName(int way) {
    static const char* const kNames[] = {"malloc",        "calloc", "realloc", "reallocarray",
                                         "memalign",      "valloc", "pvalloc", "aligned_alloc",
                                         "posix_memalign", "operator new", "aligned operator new"};
    return way >= 0 && way < kAllocProbeWays ? kNames[way] : "?";
}

void AllocProbeAllocate(int way) {
    switch (way) {
        case 0: Keep(malloc(24)); break;
        case 1: Keep(calloc(3, 8)); break;
        case 2: Keep(realloc(nullptr, 24)); break;
        case 3: Keep(reallocarray(nullptr, 3, 8)); break;
        case 4: Keep(memalign(64, 24)); break;
        case 5: Keep(valloc(24)); break;
        case 6: Keep(pvalloc(24)); break;
        case 7: Keep(aligned_alloc(64, 128)); break;
        case 8: {
            void* p = nullptr;
            if (posix_memalign(&p, 64, 24) == 0) Keep(p);
            break;
        }
        case 9:
            Keep(::operator new(24));
            ::operator delete(g_sink);
            g_sink = nullptr;
            return;
        case 10:
            Keep(::operator new(24, std::align_val_t{64}));
            ::operator delete(g_sink, std::align_val_t{64});
            g_sink = nullptr;
            return;
        default: return;
    }
    free(g_sink);
    g_sink = nullptr;
}

void AllocProbeStartWorker() {
    g_request.store(0);
    g_worker = std::thread([] {
        for (;;) {
            const int r = g_request.load();
            if (r == 3) return;
            if (r == 1) {
                Keep(malloc(24));
                free(g_sink);
                g_request.store(2);
            }
            std::this_thread::yield();
        }
    });
}

void AllocProbeAllocateOnWorker() {
    g_request.store(1);
    while (g_request.load() != 2) std::this_thread::yield();
}

void AllocProbeStopWorker() {
    g_request.store(3);
    g_worker.join();
}

}  // extern "C"
