// The script steps of the effect maker's bench, as readers for the script's
// table of commands:
//     N reload [PATH]                       the plug-in again (or another)
//     N mod NAME SHAPE RATE DEPTH [PHASE]   SHAPE off (or DEPTH 0) removes it
//     N split 0.5                           the split view, divider at half
//     N record on|off                       --record's file
#include <sstream>

#include "headless/cli_parse.h"
#include "live/run_script.h"

namespace live {

bool ReadReloadStep(const std::string&, ScriptStep*) { return true; }

bool ReadModStep(const std::string& arg, ScriptStep* step) {
    std::istringstream words(arg);
    std::string name, shape, rate, depth, phase, extra;
    words >> name >> shape >> rate >> depth >> phase >> extra;
    render::Modulator& m = step->mod;
    m.param = name;
    if (shape == "off") {
        m.depth = 0;
        return !name.empty() && rate.empty();
    }
    return !name.empty() && render::ParseShape(shape, &m.shape) && render::ParseModRate(rate, &m.rate, &m.unit) &&
           headless::ParseDouble(depth, &m.depth) && m.depth >= 0 && m.depth <= 1 && extra.empty() &&
           (phase.empty() || (headless::ParseDouble(phase, &m.phase) && m.phase >= 0 && m.phase <= 1));
}

bool ReadSplitStep(const std::string& arg, ScriptStep* step) {
    double d = 0;
    const bool ok = headless::ParseDouble(arg, &d) && d >= 0 && d <= 1;
    step->split = static_cast<float>(d);
    return ok;
}

bool ReadRecordStep(const std::string& arg, ScriptStep* step) {
    step->on = arg == "on";
    return arg == "on" || arg == "off";
}

}  // namespace live
