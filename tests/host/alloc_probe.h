// The allocation counter's test module (alloc_probe.cpp).
#pragma once

extern "C" {

constexpr int kAllocProbeWays = 11;
const char* AllocProbeName(int way);
// Allocates once in the given way (0 .. kAllocProbeWays-1) and frees again.
void AllocProbeAllocate(int way);

// A thread of the module's own, started and stopped outside any count, that
// allocates once on request.
void AllocProbeStartWorker();
void AllocProbeAllocateOnWorker();
void AllocProbeStopWorker();

}  // extern "C"
