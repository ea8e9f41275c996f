#include "soak/soak_sample.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace soak {
namespace {

long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * sysconf(_SC_PAGESIZE);
}

bool Grew(const headless::GlObjectCounts& a, const headless::GlObjectCounts& b) {
    return b.textures > a.textures || b.framebuffers > a.framebuffers || b.renderbuffers > a.renderbuffers ||
           b.buffers > a.buffers || b.vertexArrays > a.vertexArrays || b.programs > a.programs ||
           b.shaders > a.shaders || b.queries > a.queries || b.samplers > a.samplers;
}

// Kind by kind, the larger of two counts.
headless::GlObjectCounts Highest(headless::GlObjectCounts a, const headless::GlObjectCounts& b) {
    a.textures = std::max(a.textures, b.textures);
    a.framebuffers = std::max(a.framebuffers, b.framebuffers);
    a.renderbuffers = std::max(a.renderbuffers, b.renderbuffers);
    a.buffers = std::max(a.buffers, b.buffers);
    a.vertexArrays = std::max(a.vertexArrays, b.vertexArrays);
    a.programs = std::max(a.programs, b.programs);
    a.shaders = std::max(a.shaders, b.shaders);
    a.queries = std::max(a.queries, b.queries);
    a.samplers = std::max(a.samplers, b.samplers);
    return a;
}

}  // namespace

long long HeapBytes() {
    // Bytes handed out by malloc, in its arenas and in blocks mapped on their
    // own: malloc moves large blocks between the two as its mmap threshold
    // adapts, so only the sum says whether the heap grew.
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
}

Sample TakeSample(long frame, double msPerFrame) {
    Sample s;
    s.frame = frame;
    s.objects = headless::CountGlObjects();
    s.heapBytes = HeapBytes();
    s.residentBytes = ResidentBytes();
    s.msPerFrame = msPerFrame;
    return s;
}

std::vector<std::string> GrowthFaults(const std::vector<Sample>& samples, long warmupSamples,
                                      long long tourHeapBytes) {
    std::vector<std::string> faults;
    if (static_cast<long>(samples.size()) <= warmupSamples) {
        faults.push_back(std::to_string(samples.size()) + " samples, all in the warm-up of " +
                         std::to_string(warmupSamples) + ": too few to judge growth");
        return faults;
    }
    // The heap level a sample stands for: the lower of it and the next sample. A
    // peak of the driver's that the next sample no longer shows is not growth; a
    // leak lifts every sample after it. The last sample stands for itself.
    const auto level = [&](std::size_t i) {
        return i + 1 < samples.size() ? std::min(samples[i].heapBytes, samples[i + 1].heapBytes)
                                      : samples[i].heapBytes;
    };
    // Against the highest earlier sample, not the one before: a resize lets a
    // render target go and the next epoch makes it again, which is no growth.
    headless::GlObjectCounts highestObjects = samples[0].objects;
    // The heap against the highest level of the warm-up, not of all earlier
    // samples: a steady leak would lift that bar with it and never pass it.
    long long warmupHeap = std::max(tourHeapBytes, level(0));
    for (long i = 1; i < warmupSamples; ++i) warmupHeap = std::max(warmupHeap, level(i));
    std::size_t firstHeapRise = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const Sample& b = samples[i];
        const bool judged = static_cast<long>(i) >= warmupSamples;
        if (judged && Grew(highestObjects, b.objects))
            faults.push_back("frame " + std::to_string(b.frame) + ": GL objects grew: " +
                             headless::DescribeObjectChange(highestObjects, b.objects));
        if (judged && firstHeapRise == 0 && level(i) - warmupHeap > kHeapToleranceBytes) firstHeapRise = i;
        highestObjects = Highest(highestObjects, b.objects);
    }
    if (firstHeapRise != 0) {
        const std::size_t last = samples.size() - 1;
        faults.push_back("frame " + std::to_string(samples[firstHeapRise].frame) + ": heap level " +
                         std::to_string(level(firstHeapRise) / 1024) + " KiB, " +
                         std::to_string((level(firstHeapRise) - warmupHeap) / 1024) +
                         " KiB above the warm-up's highest (tolerance " + std::to_string(kHeapToleranceBytes / 1024) +
                         " KiB); " + std::to_string((level(last) - warmupHeap) / 1024) + " KiB above it at frame " +
                         std::to_string(samples[last].frame));
    }
    return faults;
}

void PrintTableHeader(std::FILE* out) {
    std::fprintf(out, "%7s %5s %5s %4s %5s %4s %5s %5s %5s %4s %10s %10s %9s\n", "frame", "tex", "fbo", "rbo",
                 "buf", "vao", "prog", "shad", "query", "samp", "heap KiB", "rss KiB", "ms/frame");
}

void PrintTableRow(std::FILE* out, const Sample& s) {
    const headless::GlObjectCounts& c = s.objects;
    std::fprintf(out, "%7ld %5d %5d %4d %5d %4d %5d %5d %5d %4d %10lld %10lld %9.1f\n", s.frame, c.textures,
                 c.framebuffers, c.renderbuffers, c.buffers, c.vertexArrays, c.programs, c.shaders, c.queries,
                 c.samplers, s.heapBytes / 1024, s.residentBytes / 1024, s.msPerFrame);
    std::fflush(out);
}

bool WriteCsv(std::ostream& csv, const std::vector<Sample>& samples) {
    csv << "frame,textures,framebuffers,renderbuffers,buffers,vertex_arrays,programs,shaders,queries,samplers,"
           "heap_bytes,resident_bytes,ms_per_frame\n";
    for (const Sample& s : samples) {
        const headless::GlObjectCounts& c = s.objects;
        csv << s.frame << ',' << c.textures << ',' << c.framebuffers << ',' << c.renderbuffers << ',' << c.buffers
            << ',' << c.vertexArrays << ',' << c.programs << ',' << c.shaders << ',' << c.queries << ','
            << c.samplers << ',' << s.heapBytes << ',' << s.residentBytes << ',' << s.msPerFrame << '\n';
    }
    csv.flush();
    return static_cast<bool>(csv);
}

}  // namespace soak
