// Parameter snapshots: a small JSON file with a value for each parameter, so
// a look tuned in nacrel-live renders the same offline (`nacrel-render
// --params FILE`). Options are stored by item label and booleans as true or
// false, so a file stays right when a plug-in reorders its items:
//
//     {
//       "plugin": "Orvo Nacrel",
//       "parameters": {
//         "Preset": "Mercury",
//         "Bands": 12.5,
//         "Rim_3D": true
//       }
//     }
//
// Reading turns each entry into the "Name=Value" text that --set takes, so a
// snapshot is checked by exactly the rules a typed setting is.
#pragma once

#include <string>
#include <vector>

#include "headless/param_table.h"

namespace render {

// The file's text. `values` holds one value per parameter, in index order;
// events, text, file and buffer parameters are left out.
std::string SnapshotJson(const std::string& plugin_name, const std::vector<headless::ParamInfo>& params,
                         const std::vector<float>& values);

// Parses the text of a snapshot into "Name=Value" settings, in file order.
// False with *error naming the line on anything that is not such a file.
bool ParseSnapshot(const std::string& text, std::vector<std::string>* settings, std::string* error);

// Reads and parses a file; *error says whether it could not be read or parsed.
bool ReadSnapshotFile(const std::string& path, std::vector<std::string>* settings, std::string* error);
// Writes the text under a temporary name and renames it into place.
bool WriteSnapshotFile(const std::string& path, const std::string& json, std::string* error);

}  // namespace render
