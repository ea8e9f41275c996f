/*
 * Builds the parameter table in one pass over the indices from code 4, asking each parameter for
 * its name, type, default, display name, items or range, and group. The rows are gathered in a
 * local vector and moved into *out only at the end, so a failure at any index leaves *out
 * untouched and sets *error instead.
 */
#include "headless/param_query.h"

namespace headless {

bool DescribeParameters(Plugin& plugin, void* instance, DisplayNames display_names, std::vector<ParamInfo>* out,
                        std::string* error) {
    const auto count = plugin.NumParameters();
    if (!count) {
        *error = "parameter count (code 4) failed: " + plugin.LastError();
        return false;
    }
    std::vector<ParamInfo> params;
    for (uint32_t i = 0; i < *count; ++i) {
        ParamInfo p;
        p.index = i;
        const auto name = plugin.ParameterName(i);
        const auto type = plugin.ParameterType(i);
        const auto def = plugin.ParameterDefault(i);
        // Name, type and default are required: a host cannot show or set a parameter without them.
        if (!name || !type || !def) {
            *error = "parameter " + std::to_string(i) + ": " + plugin.LastError();
            return false;
        }
        p.name = *name;
        p.type = *type;
        p.defaultValue = *def;
        if (instance != nullptr) {
            const auto display = plugin.ParameterDisplayName(instance, i);
            // With kOptional a failed query leaves displayName empty, so Title() falls back to the
            // name.
            if (display) {
                p.displayName = *display;
            } else if (display_names == DisplayNames::kRequired) {
                *error = "display name (code 51) of parameter " + std::to_string(i) + ": " + plugin.LastError();
                return false;
            }
        }
        // Option parameters get items and never a range. Every other type asks code 41, and keeps
        // hasRange false with the 0..1 defaults when that fails.
        if (p.type == ffgl::kParamOption) {
            // An item the plug-in cannot name is still selectable by its index.
            const auto n = plugin.NumParameterElements(i);
            // A failed count gives no items. A failed label or value for element 2 gives the label
            // "2" and the value 2.0f.
            for (uint32_t e = 0; n && e < *n; ++e) {
                const auto label = plugin.ParameterElementName(i, e);
                const auto value = plugin.ParameterElementValue(i, e);
                p.items.push_back({label ? *label : std::to_string(e), value ? *value : static_cast<float>(e)});
            }
        } else if (const auto range = plugin.ParameterRange(i)) {
            p.hasRange = true;
            p.min = range->min;
            p.max = range->max;
        }
        if (const auto group = plugin.ParameterGroup(i)) p.group = *group;
        params.push_back(std::move(p));
    }
    *out = std::move(params);
    return true;
}

}  // namespace headless
