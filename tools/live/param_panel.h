// The parameter panel, built only from what the plug-in answers: its display
// names, a slider over each range showing the plug-in's own value text (code
// 7), a drop-down of each option's items, check boxes, buttons for events, a
// reset to the default, and a search box over the names. A range's "~"
// button edits its modulator; a modulated slider shows where the value is now.
#pragma once

#include "live/live_host.h"
#include "live/motion.h"
#include "render/status.h"

namespace live {

struct ParamPanelState {
    char search[64] = "";
};

// Draws the parameters inside the current ImGui window and sends what the
// user changes (code 8). A failed call comes back as the Status.
render::Status DrawParamPanel(LiveHost& host, ParamPanelState& state, Motion& motion, double seconds);

}  // namespace live
