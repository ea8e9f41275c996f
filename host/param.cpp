/*
 * Turns an option's stored float into a valid item index and formats any parameter as host display
 * text.
 */
#include "host/param.h"

#include <cmath>
#include <cstdio>

namespace host {

int Param::SelectedItem() const {
    if (!std::isfinite(value)) return 0;
    // This rounds half up, so 1.5 selects item 2; with three items, 2.6 rounds to 3 and falls back
    // to item 0.
    const float r = std::floor(value + 0.5f);
    if (r < 0.0f || r >= static_cast<float>(items.size())) return 0;
    return static_cast<int>(r);
}

void FormatParamValue(const Param& p, char* out, std::size_t outSize) {
    if (!out || outSize == 0) return;
    if (p.kind == ParamKind::Option && !p.items.empty()) {
        std::snprintf(out, outSize, "%s", p.items[static_cast<std::size_t>(p.SelectedItem())].c_str());
    } else {
        std::snprintf(out, outSize, "%.3f", static_cast<double>(p.value));
    }
}

}  // namespace host
