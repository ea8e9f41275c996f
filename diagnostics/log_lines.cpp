#include "diagnostics/log_lines.h"

#include <cstdio>

namespace fx::diag {

namespace {

// snprintf's result is the length it wanted; clamp it to what fits and keep the
// line ending so that a cut line never runs into the next one.
std::size_t Finish(char* out, std::size_t size, int wanted) {
    if (wanted < 0 || size == 0) {
        if (size > 0) out[0] = '\0';
        return 0;
    }
    if (static_cast<std::size_t>(wanted) < size) return static_cast<std::size_t>(wanted);
    const std::size_t length = size - 1;
    if (length > 0) out[length - 1] = '\n';
    return length;
}

}  // namespace

std::size_t FormatPassLine(char* out, std::size_t size, const double (&averageMs)[kSlotCount]) {
    const int wanted = std::snprintf(
        out, size,
        "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
        averageMs[0], averageMs[1], averageMs[2], averageMs[3], averageMs[4], averageMs[5], averageMs[6],
        averageMs[7]);
    return Finish(out, size, wanted);
}

std::size_t FormatPerfLine(char* out, std::size_t size, const PerfLineValues& v) {
    const platform::LocalTime& t = v.when;
    char when[64];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    const int wanted = std::snprintf(
        out, size, "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
        when, v.pluginName != nullptr ? v.pluginName : "", v.viewportWidth, v.viewportHeight, v.renderScale * 100.0,
        v.fps, v.gpuAverageMs, v.gpuMaxMs, v.cpuAverageMs, v.cpuMaxMs);
    return Finish(out, size, wanted);
}

}  // namespace fx::diag
