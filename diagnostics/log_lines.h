// The text of the two instruments' output lines, formatted into caller buffers so
// that nothing is allocated inside a frame. Each function returns the length
// written (terminator excluded); a line that does not fit is cut and still ends
// with '\n'.
#pragma once

#include <cstddef>

#include "diagnostics/slots.h"
#include "platform/platform.h"

namespace fx::diag {

// Big enough for any line with realistic values.
inline constexpr std::size_t kLineCapacity = 512;

// "passes ms: stab %.3f fields %.3f ... debris %.3f\n", one average per slot.
std::size_t FormatPassLine(char* out, std::size_t size, const double (&averageMs)[kSlotCount]);

struct PerfLineValues {
    platform::LocalTime when;  // printed as "%Y-%m-%d %H:%M:%S"
    const char* pluginName;    // null prints as empty
    int viewportWidth;
    int viewportHeight;
    double renderScale;  // 1.0 = full size; printed as a percentage
    double fps;
    double gpuAverageMs;  // -1 when the window had no GPU sample
    double gpuMaxMs;
    double cpuAverageMs;
    double cpuMaxMs;
};

// "<date time>  <name, 16 wide>  <w>x<h> scale <s>%  <fps> fps  gpu <avg> ms (max <max>)  cpu ...\n"
std::size_t FormatPerfLine(char* out, std::size_t size, const PerfLineValues& values);

}  // namespace fx::diag
