// What nacrel-soak measures every few hundred frames, and the rule that turns
// a series of measurements into a pass or a fail.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "headless/object_count.h"

namespace soak {

struct Sample {
    long frame = 0;                  // frames of the long-lived instance so far
    headless::GlObjectCounts objects;  // live in the soak's own context
    long long heapBytes = 0;         // mallinfo2: bytes in use by malloc (arenas and mapped blocks)
    long long residentBytes = 0;     // /proc/self/statm
    double msPerFrame = 0;           // mean wall time of one loop frame since the last sample
};

// The heap in use swings by several MiB from one sample to the next on a
// software renderer (Mesa keeps and frees its own caches as the work changes),
// so heap growth is judged as a level (the lower of a sample and the next one)
// against the highest level of the warm-up: a leak, however slow, lifts every
// sample after it and in time passes it; the driver's passing peaks do not.
// This is the margin above it allowed for the allocator's own noise.
constexpr long long kHeapToleranceBytes = 4 * 1024 * 1024;

// Measures everything but the frame time (the caller's) in the current context.
Sample TakeSample(long frame, double msPerFrame);

// One message per sample after the warm-up with more GL objects of a kind than
// any earlier sample had, and one for the first sample whose heap level is more
// than the tolerance above the warm-up's highest level. Samples that all fall
// in the warm-up are a fault too: nothing was judged. `tourHeapBytes` is the
// highest heap the warm-up tour saw in the sampling state (after each size's
// rest), a floor for the warm-up's level: which size came before a rest
// decides what the driver still holds then, and the first samples need not
// have met every such state.
std::vector<std::string> GrowthFaults(const std::vector<Sample>& samples, long warmupSamples,
                                      long long tourHeapBytes = 0);
// The heap the process holds now, as a sample counts it.
long long HeapBytes();

void PrintTableHeader(std::FILE* out);
void PrintTableRow(std::FILE* out, const Sample& s);
// Writes every sample as CSV; false when the stream failed.
bool WriteCsv(std::ostream& csv, const std::vector<Sample>& samples);

}  // namespace soak
