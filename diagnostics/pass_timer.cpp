#include "diagnostics/pass_timer.h"

#include "diagnostics/log_lines.h"
#include "platform/platform.h"

namespace fx::diag {

namespace {

constexpr double kNanosecondsPerMs = 1e6;

// Built during static initialisation, so FX_PASS_TIMES is read when the library is
// loaded: setting it later, from inside the host, does not switch the timer on.
[[maybe_unused]] PassTimer& g_decidedAtLoad = PassTimer::Get();

}  // namespace

PassTimer& PassTimer::Get() {
    // No stream: the lines go to the process's standard error handle, which stays
    // right in hosts whose C runtime has no usable stderr of its own.
    static PassTimer timer(EnabledFromEnvironment(), GpuQueries::Gl(), nullptr);
    return timer;
}

bool PassTimer::EnabledFromEnvironment() { return platform::HasEnv("FX_PASS_TIMES"); }

PassTimer::PassTimer(bool enabled, GpuQueries& queries, std::FILE* sink)
    : enabled_(enabled), gpu_(queries), sink_(sink) {}

void PassTimer::OpenSlot(Slot slot) {
    if (!enabled_) return;
    const int index = static_cast<int>(slot);
    if (index < 0 || index >= kSlotCount) return;
    if (!queriesCreated_) {
        // Without a full set of names the timer measures nothing until a later slot
        // gets one: ending a query that never began would leave a GL error in the
        // host's context.
        if (!gpu_.GenerateAll(kSlotCount, queries_)) return;
        queriesCreated_ = true;
        queryContext_ = platform::CurrentGlContext();
    }
    // Query objects are not shared between GL contexts: instances rendering in
    // another context than the first one go unmeasured.
    if (platform::CurrentGlContext() != queryContext_) return;
    // Only one time-elapsed query may be active, so the previous slot ends here.
    if (openSlot_ >= 0) {
        gpu_.EndTimeElapsed();
        openSlot_ = -1;
    }
    gpu_.BeginTimeElapsed(queries_[index]);
    measured_[index] = true;
    openSlot_ = index;
}

void PassTimer::EndFrame() {
    if (!enabled_ || !queriesCreated_ || platform::CurrentGlContext() != queryContext_) return;
    if (openSlot_ >= 0) {
        gpu_.EndTimeElapsed();
        openSlot_ = -1;
    }
    for (int i = 0; i < kSlotCount; ++i) {
        if (!measured_[i]) continue;
        accumulatedMs_[i] += static_cast<double>(gpu_.Result(queries_[i])) / kNanosecondsPerMs;
        measured_[i] = false;
    }
    // Counting up to the line and starting again is the same as printing at every
    // multiple of 30, without the counter ever overflowing.
    if (++calls_ < kCallsPerLine) return;
    calls_ = 0;
    double averageMs[kSlotCount];
    for (int i = 0; i < kSlotCount; ++i) {
        averageMs[i] = accumulatedMs_[i] / kCallsPerLine;
        accumulatedMs_[i] = 0.0;
    }
    char line[kLineCapacity];
    const std::size_t length = FormatPassLine(line, sizeof line, averageMs);
    if (sink_ != nullptr) {
        std::fwrite(line, 1, length, sink_);
        std::fflush(sink_);
    } else {
        platform::StandardError(line);
    }
}

}  // namespace fx::diag
