#include "headless/alloc_count.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace headless::alloc {
namespace {

std::atomic<const void*> g_watched{nullptr};  // base address of the watched module
std::atomic<const void*> g_self{nullptr};     // base address of this executable
// On every thread: the watched module may allocate on threads of its own.
std::atomic<bool> g_counting{false};
std::atomic<long> g_count{0};
thread_local bool t_inside = false;  // an allocation made while attributing one

// The C and C++ runtimes: an allocation passes through them on its way from the
// code that asked for it.
bool InRuntime(const char* path) {
    if (path == nullptr) return false;
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    return std::strncmp(name, "libc.so", 7) == 0 || std::strncmp(name, "libstdc++", 9) == 0 ||
           std::strncmp(name, "libgcc_s", 8) == 0 || std::strncmp(name, "libm.so", 7) == 0;
}

__attribute__((noinline)) void Note() {
    if (!g_counting.load(std::memory_order_relaxed) || t_inside) return;
    t_inside = true;
    void* frames[16];
    const int n = backtrace(frames, 16);
    // The first frames are Note and the replaced function, in this executable.
    bool leading = true;
    for (int i = 0; i < n; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) == 0) break;
        if (leading && info.dli_fbase == g_self.load(std::memory_order_relaxed)) continue;
        leading = false;
        if (InRuntime(info.dli_fname)) continue;
        if (info.dli_fbase == g_watched.load(std::memory_order_relaxed))
            g_count.fetch_add(1, std::memory_order_relaxed);
        break;
    }
    t_inside = false;
}

}  // namespace

bool Watch(const void* address) {
    Dl_info info;
    if (address == nullptr || dladdr(address, &info) == 0) return false;
    g_watched.store(info.dli_fbase);
    Dl_info self;
    if (dladdr(reinterpret_cast<const void*>(&Note), &self) == 0) return false;
    g_self.store(self.dli_fbase);
    // backtrace loads its unwinder on first use: do that now, not inside a count.
    void* frames[2];
    backtrace(frames, 2);
    return true;
}

void Begin() {
    g_count.store(0);
    g_counting.store(true);
}

long End() {
    g_counting.store(false);
    return g_count.load();
}

}  // namespace headless::alloc

// The replacements. Each asks the C library's own allocator for the memory.
// Exported from the executable (tools/CMakeLists.txt names each one to the
// linker), so a module loaded later binds to them.
#define ALLOC_EXPORT __attribute__((noinline, visibility("default")))
extern "C" {

ALLOC_EXPORT void* malloc(size_t size) {
    headless::alloc::Note();
    return __libc_malloc(size);
}

ALLOC_EXPORT void* calloc(size_t count, size_t size) {
    headless::alloc::Note();
    return __libc_calloc(count, size);
}

ALLOC_EXPORT void* realloc(void* p, size_t size) {
    headless::alloc::Note();
    return __libc_realloc(p, size);
}

ALLOC_EXPORT void* reallocarray(void* p, size_t count, size_t size) {
    headless::alloc::Note();
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, bytes);
}

ALLOC_EXPORT void* memalign(size_t alignment, size_t size) {
    headless::alloc::Note();
    return __libc_memalign(alignment, size);
}

ALLOC_EXPORT void* valloc(size_t size) {
    headless::alloc::Note();
    return __libc_valloc(size);
}

ALLOC_EXPORT void* pvalloc(size_t size) {
    headless::alloc::Note();
    return __libc_pvalloc(size);
}

ALLOC_EXPORT void* aligned_alloc(size_t alignment, size_t size) {
    headless::alloc::Note();
    return __libc_memalign(alignment, size);
}

ALLOC_EXPORT int posix_memalign(void** out, size_t alignment, size_t size) {
    headless::alloc::Note();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
