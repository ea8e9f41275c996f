// The parts of a parameter snapshot that move: the tempo and the modulators.
// They sit beside "parameters" in the same file, which readers that know
// only the parameters skip:
//
//     {
//       "plugin": "Orvo Nacrel",
//       "parameters": { ... },
//       "tempo": {"bpm": 128},
//       "modulators": [
//         {"parameter": "Bands", "shape": "sine", "rate": 0.5, "unit": "hz", "depth": 0.25, "phase": 0}
//       ]
//     }
#pragma once

#include <string>
#include <vector>

#include "render/modulation.h"

namespace render {

struct SnapshotMotion {
    bool hasTempo = false;
    double bpm = 120;
    std::vector<Modulator> modulators;
};

// The snapshot text with the motion added as the outer object's last members
// (nothing added for an empty motion). `snapshot_json` is SnapshotJson's text.
std::string WithMotion(const std::string& snapshot_json, const SnapshotMotion& motion);

// Reads the motion members of a snapshot's text (absent members: none).
// False with *error on a member of the wrong shape.
bool ParseMotion(const std::string& text, SnapshotMotion* motion, std::string* error);
bool ReadMotionFile(const std::string& path, SnapshotMotion* motion, std::string* error);

}  // namespace render
