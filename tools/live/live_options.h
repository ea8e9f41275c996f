// nacrel-live's command line.
#pragma once

#include <string>
#include <vector>

#include "live/source_feed.h"
#include "render/background.h"
#include "render/ffmpeg_commands.h"
#include "render/status.h"

namespace live {

struct LiveOptions {
    bool help = false;
    std::string plugin;             // empty: Nacrel.so of the build tree
    std::string input = "synthetic";
    std::string keySpec;            // --key, checked when parsed
    SourceSpec source;
    int width = 640, height = 360;  // the window's picture
    render::Background background;  // black unless given
    std::string paramsFile;         // loaded at start when it exists; the panel's save file
    bool paramsGiven = false;
    std::vector<std::string> sets;  // "Name=Value", after the snapshot
    double bpm = 120;
    bool check = false;             // the context-state contract after every call
    bool hidePanel = false;
    long frames = 0;                // > 0: run this many frames and exit
    double seconds = 0;             // > 0: run live this long and exit
    std::string screenshot;         // with --frames: the last frame as PNG
    std::string script;             // commands at given frames
    bool passTimes = false;         // show the plug-in's per-slot pass times
    bool bpmGiven = false;          // --bpm wins over a snapshot's tempo
    // The bench
    int watch = -1;                 // reload on a rebuild: 1 on, 0 off, -1 when in a build tree (live runs)
    std::string record;             // --record FILE: a video or PNG sequence of the view
    render::Rate fps;               // an unattended recording's rate (--fps)
};

render::Status ParseLiveOptions(int argc, const char* const* argv, LiveOptions* options);
const char* LiveUsageText();

}  // namespace live
