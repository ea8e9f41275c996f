// What `--list-params` prints: one line per parameter with its index, name,
// display name, kind, range or items (the default marked) and default.
#pragma once

#include <string>
#include <vector>

#include "headless/param_table.h"

namespace render {

std::string FormatParamList(const std::vector<headless::ParamInfo>& params);

}  // namespace render
