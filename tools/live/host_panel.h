// The host's panel (size, frame and process times, GL objects, the contract
// check, view switches, the snapshot file, then the plug-in's parameters) and
// the window's keys. Both only change the ViewState or the plug-in's values;
// the frame loop carries out what they ask.
#pragma once

#include <string>

#include "headless/object_count.h"
#include "live/live_host.h"
#include "live/motion.h"
#include "live/param_panel.h"
#include "live/pass_times.h"
#include "live/view_state.h"
#include "render/status.h"

namespace live {

// The host's numbers the panel shows.
struct PanelFacts {
    const std::string* source = nullptr;  // the input's description
    double frameMs = 0, fps = 0;
    double seconds = 0;  // the host time of the frame
    headless::GlObjectCounts objects;
    PassTimesCapture* passCapture = nullptr;  // null without --pass-times
    PassTimes* passTimes = nullptr;           // where the latest are copied
    const std::string* pluginFile = nullptr;  // what L reloads
    bool watching = false;                    // reloaded on a rebuild
    const std::string* loadError = nullptr;   // why no plug-in is loaded (empty: one is)
    const std::string* recordPath = nullptr;  // --record's file (empty: none given)
    bool recording = false;
    long recordedFrames = 0;
};

// Inside an ImGui frame. A failed plug-in call comes back as the Status.
render::Status DrawHostPanel(LiveHost& host, const PanelFacts& facts, ViewState& view, ParamPanelState& params,
                             Motion& motion);

// The window's keys (not while a text box has the keyboard).
void HandleKeys(LiveHost& host, ViewState& view);

// nacrel-live-0001.png, the first such name not taken in the working folder.
std::string NextScreenshotName();

}  // namespace live
