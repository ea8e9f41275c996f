// The script steps of the effect maker's bench:
//     N reload [PATH]                       the plug-in again (or another)
//     N mod NAME SHAPE RATE DEPTH [PHASE]   SHAPE off (or DEPTH 0) removes it
//     N split 0.5                           the split view, divider at half
//     N record on|off                       --record's file
#include <sstream>

#include "headless/cli_parse.h"
#include "live/run_script.h"

namespace live {

bool ParseBenchStep(const std::string& command, const std::string& arg, ScriptStep* step, bool* ok,
                    const char** expected) {
    if (command == "reload") {
        step->kind = ScriptStep::kReload;
        *ok = true;
    } else if (command == "mod") {
        step->kind = ScriptStep::kMod;
        *expected = "NAME SHAPE RATE DEPTH [PHASE]: SHAPE sine, triangle, saw, square, s&h or off; RATE in Hz "
                    "(2, 2hz) or beats a cycle (4b); DEPTH and PHASE 0 to 1";
        std::istringstream words(arg);
        std::string name, shape, rate, depth, phase, extra;
        words >> name >> shape >> rate >> depth >> phase >> extra;
        render::Modulator& m = step->mod;
        m.param = name;
        if (shape == "off") {
            m.depth = 0;
            *ok = !name.empty() && rate.empty();
            return true;
        }
        *ok = !name.empty() && render::ParseShape(shape, &m.shape) && render::ParseModRate(rate, &m.rate, &m.unit) &&
              headless::ParseDouble(depth, &m.depth) && m.depth >= 0 && m.depth <= 1 && extra.empty() &&
              (phase.empty() || (headless::ParseDouble(phase, &m.phase) && m.phase >= 0 && m.phase <= 1));
    } else if (command == "split") {
        step->kind = ScriptStep::kSplit;
        *expected = "the divider's place from 0 (left edge) to 1 (right edge)";
        double d = 0;
        *ok = headless::ParseDouble(arg, &d) && d >= 0 && d <= 1;
        step->split = static_cast<float>(d);
    } else if (command == "record") {
        step->kind = ScriptStep::kRecord;
        *expected = "on or off";
        *ok = arg == "on" || arg == "off";
        step->on = arg == "on";
    } else {
        return false;
    }
    return true;
}

}  // namespace live
