// Reads a plug-in's parameter table through the FFGL codes (4, 5, 6, 15, 31,
// 35, 36, 41, 50 and, given an instance, 51), the way a host builds its
// controls after loading a plug-in.
#pragma once

#include <string>
#include <vector>

#include "headless/param_table.h"
#include "headless/plugin.h"

namespace headless {

// How to take a failed display-name query (code 51).
enum class DisplayNames {
    kRequired,  // an error: a checking host wants every FFGL 2 query answered
    kOptional,  // left empty, so the name stands in, as a live host would show it
};

// Every parameter, in index order. Display names are an instance query: with
// a null `instance` they stay empty. A failed name, type or default query
// (or count) is an error; missing items, range or group are left out, since
// a host can still show and set the parameter without them.
bool DescribeParameters(Plugin& plugin, void* instance, DisplayNames display_names, std::vector<ParamInfo>* out,
                        std::string* error);

}  // namespace headless
