#include "live/run_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "headless/cli_parse.h"

namespace live {
namespace {

using render::Fail;
using render::kExitUsage;
using render::Status;

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// "word rest": the first word and the trimmed rest.
void SplitWord(const std::string& s, std::string* word, std::string* rest) {
    const std::string t = Trim(s);
    size_t end = 0;
    while (end < t.size() && !std::isspace(static_cast<unsigned char>(t[end]))) ++end;
    *word = t.substr(0, end);
    *rest = Trim(t.substr(end));
}

bool OnOff(const std::string& s, bool* on) {
    if (s == "on" || s == "1" || s == "true" || s == "yes") *on = true;
    else if (s == "off" || s == "0" || s == "false" || s == "no") *on = false;
    else return false;
    return true;
}

}  // namespace

Status ParseScript(const std::string& text, const std::string& name, std::vector<ScriptStep>* steps) {
    std::vector<ScriptStep> out;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        const size_t hash = raw.find('#');
        const std::string content = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (content.empty()) continue;
        const std::string where = name + ":" + std::to_string(line) + ": ";
        std::string number, rest, command, arg;
        SplitWord(content, &number, &rest);
        SplitWord(rest, &command, &arg);
        ScriptStep step;
        step.line = line;
        if (!headless::ParseLong(number, 0, 100000000, &step.frame))
            return Fail(kExitUsage, where + "a line starts with a frame number, 0 or more; not '" + number + "'");
        bool ok = true;
        const char* expected = "";
        if (command == "set") {
            step.kind = ScriptStep::kSet;
            ok = arg.find('=') != std::string::npos;
            expected = "set NAME=VALUE";
        } else if (command == "resize") {
            step.kind = ScriptStep::kResize;
            ok = headless::ParseSize(arg, 16, 8192, &step.width, &step.height);
            expected = "resize WxH, each side 16 to 8192";
        } else if (command == "screenshot" || command == "params" || command == "save") {
            step.kind = command == "screenshot" ? ScriptStep::kScreenshot
                        : command == "params"   ? ScriptStep::kParams
                                                : ScriptStep::kSave;
            ok = !arg.empty();
            expected = "a file name after the command";
        } else if (command == "still" || command == "ab") {
            step.kind = command == "still" ? ScriptStep::kStill : ScriptStep::kAB;
            ok = OnOff(arg, &step.on);
            expected = "on or off";
        } else if (command == "background") {
            step.kind = ScriptStep::kBackground;
            ok = render::ParseBackground(arg, &step.background);
            expected = "black, white, grey, checker or #rrggbb";
        } else if (command == "quit") {
            step.kind = ScriptStep::kQuit;
            ok = arg.empty();
            expected = "nothing after quit";
        } else if (ParseBenchStep(command, arg, &step, &ok, &expected)) {
        } else {
            return Fail(kExitUsage, where + "unknown command '" + command +
                                        "' (set, resize, screenshot, still, ab, background, params, save, quit, "
                                        "reload, mod, split, record)");
        }
        if (!ok) return Fail(kExitUsage, where + command + " takes " + expected + "; not '" + arg + "'");
        step.text = arg;
        out.push_back(step);
    }
    std::stable_sort(out.begin(), out.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    *steps = std::move(out);
    return Status::Ok();
}

Status ReadScript(const std::string& path, std::vector<ScriptStep>* steps) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(render::kExitInput, "cannot read script '" + path + "': " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), path, steps);
}

Status ResolveScript(const std::vector<headless::ParamInfo>& params, const std::string& name,
                     std::vector<ScriptStep>* steps) {
    for (ScriptStep& step : *steps) {
        if (step.kind != ScriptStep::kSet) continue;
        std::string error;
        if (!headless::ResolveSetting(params, step.text, headless::OutOfRange::kRefuse, &step.setting, &error))
            return Fail(kExitUsage, name + ":" + std::to_string(step.line) + ": " + error);
    }
    return Status::Ok();
}

}  // namespace live
