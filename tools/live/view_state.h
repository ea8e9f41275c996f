// What the window shows and what the user (keys, the panel) or the script
// has asked for: one struct the three of them change, read by the frame loop.
#pragma once

#include <string>
#include <vector>

#include "live/split_view.h"
#include "render/background.h"

namespace live {

struct ViewState {
    bool showPanel = true;
    bool still = false;      // the input frame stays
    ViewMode mode = ViewMode::kEffect;  // B: effect, input (A/B), split
    float divider = 0.5f;               // the split's, 0 (left) to 1 (right)
    bool draggingDivider = false;
    bool quit = false;
    render::Background background;

    // Requests, carried out by the frame loop and cleared.
    // File names, taken after the next process in the order asked for (two
    // script steps at one frame take two).
    std::vector<std::string> screenshotRequests;
    bool saveRequest = false;       // the panel's save / load of `snapshotPath`
    bool loadRequest = false;
    bool reloadRequest = false;  // L: the plug-in again
    bool recordToggle = false;   // R: start or stop the recording
    bool tapRequest = false;     // T: a tap of the tap tempo

    std::string snapshotPath;  // the panel's file box, any length
    std::string message;  // the panel's last note (saved, loaded, failed)
};

}  // namespace live
