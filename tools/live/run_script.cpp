/*
 * Turns script text into steps, each written as "FRAME COMMAND ARG". Comments are stripped, the
 * command word is looked up in kCommands, and that entry's reader checks the argument and fills
 * the step. The steps are then stable-sorted by frame, so steps on the same frame keep their file
 * order. CheckScriptFrames and ResolveScript check the sorted steps afterwards: frames against
 * --frames, and each set's NAME=VALUE against the plug-in's parameters.
 */
#include "live/run_script.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "headless/cli_parse.h"
#include "headless/text_file.h"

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
    // Any other word leaves *on untouched and returns false.
    if (s == "on" || s == "1" || s == "true" || s == "yes") *on = true;
    else if (s == "off" || s == "0" || s == "false" || s == "no") *on = false;
    else return false;
    return true;
}

// The line without its comment. A '#' begins a comment at the start of the
// line (blanks before it aside) or as a word of its own: blank before it and
// blank or the line's end after it. So "10 background #203040" and
// "10 screenshot shots/#1.png" keep their '#', and "10 quit # the end" ends
// at "quit".
std::string WithoutComment(const std::string& raw) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '#') continue;
        // `starts` holds when this '#' is the first non-blank character of the line.
        const bool starts = raw.find_first_not_of(" \t\r") == i;
        const bool word = i > 0 && blank(raw[i - 1]) && (i + 1 == raw.size() || blank(raw[i + 1]));
        if (starts || word) return raw.substr(0, i);
    }
    return raw;
}

// One command: its word, what follows it, and how that is read into a step.
struct Command {
    const char* word;
    ScriptStep::Kind kind;
    const char* takes;  // for the message when the argument is refused
    bool (*read)(const std::string& arg, ScriptStep* step);
};

bool AnyFile(const std::string& arg, ScriptStep*) { return !arg.empty(); }
bool Switch(const std::string& arg, ScriptStep* step) { return OnOff(arg, &step->on); }

const Command kCommands[] = {
    {"set", ScriptStep::kSet, "NAME=VALUE", [](const std::string& arg, ScriptStep*) {
         return arg.find('=') != std::string::npos;
     }},
    {"resize", ScriptStep::kResize, "WxH, each side 16 to 8192", [](const std::string& arg, ScriptStep* step) {
         // Each side must lie between 16 and 8192, as the message in this entry says.
         return headless::ParseSize(arg, 16, 8192, &step->width, &step->height);
     }},
    {"screenshot", ScriptStep::kScreenshot, "a file name", AnyFile},
    {"still", ScriptStep::kStill, "on or off", Switch},
    {"ab", ScriptStep::kAB, "on or off", Switch},
    {"background", ScriptStep::kBackground, "black, white, grey, checker or #rrggbb",
     [](const std::string& arg, ScriptStep* step) { return render::ParseBackground(arg, &step->background); }},
    {"params", ScriptStep::kParams, "a file name", AnyFile},
    {"save", ScriptStep::kSave, "a file name", AnyFile},
    {"quit", ScriptStep::kQuit, "nothing", [](const std::string& arg, ScriptStep*) { return arg.empty(); }},
    // The effect maker's bench (bench_steps.cpp).
    {"reload", ScriptStep::kReload, "nothing or a plug-in path", ReadReloadStep},
    {"mod", ScriptStep::kMod,
     "NAME SHAPE RATE DEPTH [PHASE]: SHAPE sine, triangle, saw, square, s&h or off; RATE in Hz (2, 2hz) or beats "
     "a cycle (4b); DEPTH and PHASE 0 to 1",
     ReadModStep},
    {"split", ScriptStep::kSplit, "the divider's place from 0 (left edge) to 1 (right edge)", ReadSplitStep},
    {"record", ScriptStep::kRecord, "on or off", ReadRecordStep},
};

std::string CommandWords() {
    std::string words;
    // The list is joined with ", " for the unknown-command message.
    for (const Command& c : kCommands) words += (words.empty() ? "" : ", ") + std::string(c.word);
    return words;
}

}  // namespace

Status ParseScript(const std::string& text, const std::string& name, std::vector<ScriptStep>* steps) {
    std::vector<ScriptStep> out;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        const std::string content = Trim(WithoutComment(raw));
        // Blank and comment-only lines are skipped, but they are still counted, so messages give
        // the line's place in the file.
        if (content.empty()) continue;
        const std::string where = name + ":" + std::to_string(line) + ": ";
        std::string number, rest, word, arg;
        SplitWord(content, &number, &rest);
        SplitWord(rest, &word, &arg);
        ScriptStep step;
        step.line = line;
        // The frame must be a whole number from 0 to 100000000.
        if (!headless::ParseLong(number, 0, 100000000, &step.frame))
            return Fail(kExitUsage, where + "a line starts with a frame number, 0 or more; not '" + number + "'");
        const Command* command = nullptr;
        for (const Command& c : kCommands)
            if (word == c.word) command = &c;
        if (command == nullptr)
            return Fail(kExitUsage, where + "unknown command '" + word + "' (" + CommandWords() + ")");
        step.kind = command->kind;
        if (!command->read(arg, &step))
            return Fail(kExitUsage, where + word + " takes " + command->takes + "; not '" + arg + "'");
        // The raw argument is kept; a set is turned into a setting only later, by ResolveScript.
        step.text = arg;
        out.push_back(step);
    }
    // The sort is stable, so steps on the same frame run in the order they were written.
    std::stable_sort(out.begin(), out.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    *steps = std::move(out);
    return Status::Ok();
}

Status CheckScriptFrames(const std::vector<ScriptStep>& steps, long frames, const std::string& name) {
    // A frame count of zero or less means there is no limit to check against.
    if (frames <= 0) return Status::Ok();
    for (const ScriptStep& step : steps)
        if (step.frame >= frames)
            return Fail(kExitUsage, name + ":" + std::to_string(step.line) + ": frame " + std::to_string(step.frame) +
                                        " is at or beyond --frames " + std::to_string(frames) +
                                        " (frames run from 0 to " + std::to_string(frames - 1) + ")");
    return Status::Ok();
}

// True when any step is a quit, wherever it lies.
bool EndsWithQuit(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& step : steps)
        if (step.kind == ScriptStep::kQuit) return true;
    return false;
}

Status ReadScript(const std::string& path, std::vector<ScriptStep>* steps) {
    // Scripts are limited to 1 MiB.
    constexpr size_t kMaxScriptBytes = size_t(1) << 20;
    std::string text, why;
    if (!headless::ReadTextFile(path, kMaxScriptBytes, &text, &why))
        return Fail(render::kExitInput, "cannot read script '" + path + "': " + why);
    return ParseScript(text, path, steps);
}

Status ResolveScript(const std::vector<headless::ParamInfo>& params, const std::string& name,
                     std::vector<ScriptStep>* steps) {
    for (ScriptStep& step : *steps) {
        if (step.kind != ScriptStep::kSet) continue;
        std::string error;
        // A value outside the parameter's range is refused here rather than clamped.
        if (!headless::ResolveSetting(params, step.text, headless::OutOfRange::kRefuse, &step.setting, &error))
            return Fail(kExitUsage, name + ":" + std::to_string(step.line) + ": " + error);
    }
    return Status::Ok();
}

}  // namespace live
