// A parameter table shaped like Nacrel's (options with spaces and symbols in
// their labels, ranges other than 0..1, display names that differ from names)
// plus the kinds it lacks, so the parameter rules are checked without GL.
#pragma once

#include <vector>

#include "headless/param_table.h"

namespace param_fixture {

inline std::vector<headless::ParamInfo> NacrelLikeParams() {
    std::vector<headless::ParamInfo> p(8);
    p[0] = {0, "Preset", "Preset", 11, false, 0, 1, 0,
            {{"Liquid", 0}, {"Contour", 1}, {"Mercury", 2}, {"Ripple", 3}, {"Foil", 4}}, ""};
    p[1] = {1, "Palette", "Palette", 11, false, 0, 1, 0,
            {{"Silver", 0}, {"Gold", 1}, {"Black Nacrel", 2}, {"Oil Slick", 3}, {"Rose", 4}, {"Cobalt", 5}}, ""};
    p[2] = {4, "Bands", "Bands", 10, true, 1, 30, 2.5f, {}, ""};
    p[3] = {10, "Rim_3D", "Rim 3D", 10, true, 0, 1, 0, {}, ""};
    p[4] = {25, "Render_Scale", "Render Scale", 11, false, 0, 1, 0,
            {{"Auto", 0}, {"Full", 1}, {"75%", 2}, {"50%", 3}}, ""};
    p[5] = {30, "Freeze", "Freeze", 0, false, 0, 1, 0, {}, ""};
    p[6] = {31, "Caption", "Caption", 100, false, 0, 1, 0, {}, ""};
    // A range whose ends are not exact in float.
    p[7] = {13, "Exposure", "Exposure", 10, true, 0.2f, 1.5f, 1, {}, ""};
    return p;
}

}  // namespace param_fixture
