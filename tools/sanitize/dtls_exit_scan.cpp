// Places a library's thread-local block 16 bytes past a page boundary in the
// sanitizer heap, then exits. The sanitizer runtimes of GCC 12 and clang 14 take
// the 16 bytes before such a block for a glibc 2.19 header when they intercept
// __tls_get_addr; in ASan's heap those bytes are ASan's chunk header, and
// LeakSanitizer's exit scan dies reading the bogus range it makes. Under the
// project's sanitizer settings (scripts/sanitizer-env.sh) this program must end
// with exit code 0.
//
// Usage: dtls-exit-scan LIBRARY
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uintptr_t kPage = 4096;
// glibc allocates a 24-byte block with malloc(24); ASan puts that in its
// 48-byte size class (16 bytes of chunk header, then the block).
constexpr size_t kBlockSize = 24;
constexpr uintptr_t kChunkStride = 48;
constexpr uintptr_t kWantedOffset = 16;

// Held until exit: reachable, so never reported as leaks.
std::vector<void*>* held = nullptr;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    auto blockAddress = reinterpret_cast<void* (*)()>(dlsym(library, "DtlsBlockAddress"));
    if (blockAddress == nullptr) {
        std::fprintf(stderr, "DtlsBlockAddress not found\n");
        return 2;
    }
    // Take chunks of the block's size class until the next one starts at a page
    // boundary, so that the block (allocated on first access) begins 16 bytes in.
    held = new std::vector<void*>();
    held->reserve(1 << 16);
    while (held->size() < held->capacity()) {
        void* chunk = std::malloc(kBlockSize);
        held->push_back(chunk);
        if (reinterpret_cast<uintptr_t>(chunk) % kPage == kPage - kChunkStride + kWantedOffset) break;
    }
    const uintptr_t block = reinterpret_cast<uintptr_t>(blockAddress());
    std::printf("thread-local block at %#llx (page offset %llu) after %zu chunks\n",
                static_cast<unsigned long long>(block), static_cast<unsigned long long>(block % kPage),
                held->size());
    if (block % kPage != kWantedOffset) {
        std::fprintf(stderr, "the block did not land 16 bytes into a page: this run proves nothing\n");
        return 3;
    }
    // The exit scan runs after this return.
    return 0;
}
