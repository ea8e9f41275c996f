// The panel's values carried from one plug-in to the next on a reload, by
// parameter name (options by item label, as a snapshot keeps them). Values a
// plug-in lacks are kept for a later one that has them, so a round trip
// through another plug-in loses nothing.
#pragma once

#include <string>
#include <vector>

#include "headless/param_table.h"

namespace live {

class CarriedValues {
public:
    // Before an unload: the plug-in's parameters and values, over what was
    // kept from earlier plug-ins that this one lacked.
    void Keep(const std::string& plugin_name, const std::vector<headless::ParamInfo>& params,
              const std::vector<float>& values);

    struct ForPlugin {
        std::vector<headless::ParamSetting> sends;  // what the new plug-in takes
        std::vector<std::string> missing;           // the last plug-in had them; this one has not
        size_t fresh = 0;                           // this one's with no value kept: at their defaults
    };
    ForPlugin For(const std::vector<headless::ParamInfo>& params) const;

private:
    std::vector<std::string> all_;   // "Name=Value", every value kept
    std::vector<std::string> last_;  // the last plug-in's
};

}  // namespace live
