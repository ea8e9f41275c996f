// Counts the heap allocations that one module (the plug-in) makes itself.
//
// Linking alloc_count.cpp into an executable replaces malloc, calloc, realloc,
// reallocarray, memalign, valloc, pvalloc, aligned_alloc and posix_memalign for
// the whole process (the C++ runtime's operator new goes through them). While
// counting is on, an allocation made on any thread is put down to the first
// caller on its stack outside the C and C++ runtimes: it counts when that caller
// lies in the watched module. So a std::vector growing inside the plug-in, or on
// a thread the plug-in started, counts; a driver allocating inside a GL call the
// plug-in made, or on its own threads, does not.
#pragma once

namespace headless::alloc {

// The module that contains `address` (e.g. a function the plug-in exports) is the
// one whose allocations count. Returns false if no loaded module contains it.
bool Watch(const void* address);
// Starts counting, on every thread, from zero.
void Begin();
// Stops counting; returns the allocations made since Begin.
long End();

}  // namespace headless::alloc
