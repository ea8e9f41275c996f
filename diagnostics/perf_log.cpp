#include "diagnostics/perf_log.h"

#include <algorithm>
#include <cstdio>

#include "diagnostics/log_lines.h"
#include "platform/platform.h"

namespace fx::diag {

namespace {

constexpr double kNanosecondsPerMs = 1e6;

// The registration record's name field, copied once and terminated.
char g_pluginName[PerfLog::kNameCapacity + 1] = {};

}  // namespace

void PerfLog::SetPluginName(const char* field, std::size_t fieldSize) {
    std::size_t length = 0;
    if (field != nullptr) {
        const std::size_t limit = std::min(fieldSize, kNameCapacity);
        while (length < limit && field[length] != '\0') {
            g_pluginName[length] = field[length];
            ++length;
        }
    }
    g_pluginName[length] = '\0';
}

PerfLog::PerfLog() : PerfLog(PerfSwitch::Get(), GpuQueries::Gl(), Clock::System()) {}

PerfLog::PerfLog(PerfSwitch& perfSwitch, GpuQueries& queries, const Clock& clock)
    : switch_(perfSwitch), gpu_(queries), clock_(clock) {}

void PerfLog::StartWindow(double now) {
    nextWrite_ = now + kWindowSeconds;
    windowStart_ = now;
    cpuSumMs_ = cpuMaxMs_ = gpuSumMs_ = gpuMaxMs_ = 0.0;
    frames_ = gpuSamples_ = 0;
}

void PerfLog::BeginFrame() {
    const double now = clock_.SteadySeconds();
    if (now >= nextCheck_) {
        nextCheck_ = now + kInstanceCheckSeconds;
        switch_.Check(now);
        folder_ = switch_.Folder();
        if (!switch_.Enabled()) {
            on_ = false;
            return;
        }
        if (!on_) {
            StartWindow(now);  // a fresh window, so the first line covers only "on" time
            on_ = true;
        }
    } else if (!on_) {
        return;
    }
    frameStart_ = now;
    if (!queriesCreated_) {
        // Without a full set of names this frame goes without GPU time and the next
        // one tries again: pairs named 0 would stay pending for ever.
        if (!gpu_.GenerateAll(2 * kRingSize, queries_)) return;
        queriesCreated_ = true;
        std::fill(pending_, pending_ + kRingSize, false);
        ring_ = 0;
    }
    CollectFinishedPairs();
    if (!pending_[ring_]) gpu_.RecordTimestamp(StartQuery(ring_));
}

void PerfLog::CollectFinishedPairs() {
    for (int pair = 0; pair < kRingSize; ++pair) {
        // The end timestamp is recorded after the start one, so once it is
        // available both are, and reading them does not wait.
        if (!pending_[pair] || !gpu_.ResultAvailable(EndQuery(pair))) continue;
        const std::uint64_t start = gpu_.Result(StartQuery(pair));
        const std::uint64_t end = gpu_.Result(EndQuery(pair));
        pending_[pair] = false;
        if (end <= start) continue;  // a timestamp pair out of order is no measurement
        const double ms = static_cast<double>(end - start) / kNanosecondsPerMs;
        gpuSumMs_ += ms;
        gpuMaxMs_ = std::max(gpuMaxMs_, ms);
        ++gpuSamples_;
    }
}

void PerfLog::EndFrame(int viewportWidth, int viewportHeight, float renderScale) {
    if (!on_) return;
    const double now = clock_.SteadySeconds();
    // A pair still pending at the ring position got no start stamp this frame
    // either: the frame then has no GPU sample.
    if (queriesCreated_ && !pending_[ring_]) {
        gpu_.RecordTimestamp(EndQuery(ring_));
        pending_[ring_] = true;
        ring_ = (ring_ + 1) % kRingSize;
    }
    const double cpuMs = (now - frameStart_) * 1000.0;
    cpuMaxMs_ = std::max(cpuMaxMs_, cpuMs);
    cpuSumMs_ += cpuMs;
    ++frames_;
    if (now >= nextWrite_) {
        WriteLine(now, viewportWidth, viewportHeight, renderScale);
        StartWindow(now);
    }
}

void PerfLog::WriteLine(double now, int viewportWidth, int viewportHeight, float renderScale) {
    PerfLineValues values{};
    values.when = clock_.Local();
    values.pluginName = g_pluginName;
    values.viewportWidth = viewportWidth;
    values.viewportHeight = viewportHeight;
    values.renderScale = renderScale;
    values.fps = frames_ / std::max(0.001, now - windowStart_);
    values.gpuAverageMs = gpuSamples_ > 0 ? gpuSumMs_ / gpuSamples_ : -1.0;
    values.gpuMaxMs = gpuMaxMs_;
    values.cpuAverageMs = cpuSumMs_ / std::max(1, frames_);
    values.cpuMaxMs = cpuMaxMs_;
    char line[kLineCapacity];
    const std::size_t length = FormatPerfLine(line, sizeof line, values);
    // Opened once per window and closed at once, so the file can be read, moved or
    // deleted while the host runs. A missing folder loses the line, nothing more.
    std::FILE* file = platform::OpenFile(switch_.LogPath(folder_), "ab");
    if (file == nullptr) return;
    std::fwrite(line, 1, length, file);
    std::fclose(file);
}

void PerfLog::Release() {
    if (queriesCreated_) {
        gpu_.Delete(2 * kRingSize, queries_);
        queriesCreated_ = false;
    }
    std::fill(pending_, pending_ + kRingSize, false);
}

}  // namespace fx::diag
