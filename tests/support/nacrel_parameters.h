// The plug-in's 26 parameters as every host must see them, in host order: the
// one table that the Linux host tests and the Windows runner check against.
#pragma once

#include <cstdint>
#include <vector>

#include "host/ffgl_abi.h"

namespace nacreltest {

// One parameter as a host sees it. `items` is non-empty only for option parameters and lists their
// entries in index order; for those rows `min`, `max` and `def` are 0, 1 and a default within that
// range.
struct Expected {
    const char* name;
    const char* display;
    uint32_t type;
    float min, max, def;
    std::vector<const char*> items;
};

// These one-letter aliases keep each table row on one line; the validation matrix uses `R` to pick
// out range parameters.
inline const uint32_t R = ffgl::kParamStandard;
inline const uint32_t O = ffgl::kParamOption;

// The whole list as a host sees it, in host order.
inline const std::vector<Expected>& NacrelParameters() {
    // The list is built on the first call, and the returned reference stays valid for the rest of
    // the process. Row order is host index order, so position i must match parameter index i.
    static const std::vector<Expected> list = {
        {"Preset", "Preset", O, 0, 1, 0, {"Liquid", "Contour", "Mercury", "Ripple", "Foil"}},
        {"Palette", "Palette", O, 0, 1, 0, {"Silver", "Gold", "Black Nacrel", "Oil Slick", "Rose", "Cobalt"}},
        {"Liquid", "Liquid", R, 0, 1, 0.4f, {}},
        {"Relief", "Relief", R, 0, 1, 0.7f, {}},
        {"Bands", "Bands", R, 1, 30, 2.5f, {}},
        {"Smooth", "Smooth", R, 0, 1, 0.6f, {}},
        {"Flow", "Flow", R, 0, 3, 0.3f, {}},
        {"Contrast", "Contrast", R, 0, 1, 0.25f, {}},
        {"Detail", "Detail", R, 0, 1, 0.9f, {}},
        {"Exposure", "Exposure", R, 0.2f, 1.5f, 0.7f, {}},
        {"Rim_3D", "Rim 3D", R, 0, 1, 0, {}},
        {"Volume_3D", "Volume 3D", R, 0, 1, 0, {}},
        {"Motion_Mode", "Motion Mode", O, 0, 1, 0, {"No Motion", "Motion"}},
        {"Motion", "Motion", R, 0, 1, 1, {}},
        {"Motion_Sens", "Motion Sens", R, 0, 1, 0.6f, {}},
        {"Motion_Decay", "Motion Decay", R, 0, 0.99f, 0.92f, {}},
        {"Debris", "Debris", R, 0, 1, 0.35f, {}},
        {"Collide", "Collide", R, 0, 1, 1, {}},
        {"Ground", "Ground", R, 0, 1, 1, {}},
        {"Material", "Material", O, 0, 1, 0,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"}},
        {"Edge_Smooth", "Edge Smooth", R, 0, 1, 0.8f, {}},
        {"Inertia", "Inertia", R, 0, 2, 1, {}},
        {"Scope", "Scope", O, 0, 1, 1, {"Full Frame", "Person"}},
        {"Mask_Source", "Mask Source", O, 0, 1, 0, {"Alpha (OrvoAlpha)", "Luma Key"}},
        {"Luma_Key", "Luma Key", R, 0, 1, 0.12f, {}},
        {"Render_Scale", "Render Scale", O, 0, 1, 0, {"Auto", "Full", "75%", "50%"}},
    };
    return list;
}

}  // namespace nacreltest
