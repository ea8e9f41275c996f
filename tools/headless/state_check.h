// The context-state contract between an FFGL host and its plug-ins.
//
// The host hands the plug-in its context in the default state and expects it
// back that way after every instantiate, process and de-instantiate call. A
// few things are "as found" (framebuffer bindings, viewport, depth mask), so
// the host snapshots them before the call and compares after it.
//
// Usage, with the host's context current:
//     headless::FoundState found = headless::SnapshotFoundState();
//     plugin.Process(...);
//     std::vector<std::string> broken = headless::CheckContextState(found);
//     EXPECT_TRUE(broken.empty()) << headless::JoinLines(broken);
//
// The check itself switches the active texture unit to walk every unit and
// restores it before returning; it changes nothing else.
#pragma once

#include <string>
#include <vector>

namespace headless {

struct FoundState {
    int drawFramebuffer = 0;
    int readFramebuffer = 0;
    int viewport[4] = {0, 0, 0, 0};
    bool depthMask = true;
};

FoundState SnapshotFoundState();

// One human-readable line per broken rule; empty when the context is as the
// contract demands.
std::vector<std::string> CheckContextState(const FoundState& found);

// GL errors left pending (glGetError drained until GL_NO_ERROR), as text such
// as "GL_INVALID_OPERATION". Not part of the contract, but a host that checks
// errors after its own calls would blame itself for them.
std::vector<std::string> DrainGlErrors();

// Joins lines with "\n", for assertion messages.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace headless
