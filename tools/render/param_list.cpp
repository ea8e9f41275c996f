/*
 * Builds the text that --list-params prints: a fixed-width head of index, name, display name and
 * kind for each parameter, followed by its items, an on/off default, or its range and default,
 * depending on the kind.
 */
#include "render/param_list.h"

#include <cstdio>

#include "headless/cli_parse.h"

namespace render {

using headless::FormatNumber;
using headless::ParamInfo;

std::string FormatParamList(const std::vector<ParamInfo>& params) {
    std::string s;
    char line[160];
    for (const ParamInfo& p : params) {
        // The display name is quoted, and shown only when it differs from the name.
        const std::string shown = p.displayName.empty() || p.displayName == p.name ? "" : "\"" + p.displayName + "\"";
        // snprintf cuts off at 160 bytes, so a very long name shortens the head.
        std::snprintf(line, sizeof line, "%3u  %-16s %-16s %-8s ", p.index, p.name.c_str(), shown.c_str(),
                      headless::KindName(p).c_str());
        s += line;
        if (p.type == ffgl::kParamOption) {
            s += "items:";
            for (size_t i = 0; i < p.items.size(); ++i) {
                s += (i ? ", " : " ") + std::to_string(i) + " \"" + p.items[i].label + "\"";
                // Exact float equality: only an item whose value is exactly the default gets the
                // star.
                if (p.items[i].value == p.defaultValue) s += "*";
            }
            s += "  (* default)";
        } else if (p.type == ffgl::kParamBoolean || p.type == ffgl::kParamEvent) {
            s += "default ";
            s += p.defaultValue >= 0.5f ? "on" : "off";
        } else {
            if (p.hasRange) s += FormatNumber(p.min) + " to " + FormatNumber(p.max) + "  ";
            s += "default " + FormatNumber(p.defaultValue);
        }
        s += "\n";
    }
    return s;
}

}  // namespace render
