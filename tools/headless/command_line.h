// The tools' command lines, read with CLI11: every option takes
// `--name value` and `--name=value` alike, and the same mistake gets the same
// words from every tool.
//
// Values are checked as they are read, by the whole-text parsers of
// cli_parse.h, and a refused value throws a one-line message of ours
// ("--frames takes a count of at least 1; not '0'") rather than CLI11's
// wording. Options given twice keep the last, as they always did; an
// option's value is the next argument whatever it looks like ("-o -x.mp4"
// names the file "-x.mp4").
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace headless {

// The options every host tool that loads a plug-in and feeds it shares.
struct HostOptions {
    std::string plugin;             // --plugin PATH
    std::vector<std::string> sets;  // --set NAME=VALUE, in order (repeatable)
    std::string paramsFile;         // --params FILE
    bool paramsGiven = false;
    double bpm = 120;               // --bpm B, above 0 and at most 1000
    std::string key;                // --key SPEC, checked by the tool (render/key_filter.h)
    int width = 0, height = 0;      // --size WxH
    bool sizeGiven = false;
};

// Which of the host options a tool takes, and its size limits.
struct HostOptionSet {
    bool plugin = true, sets = true, params = true, bpm = true, key = true, size = true;
    long minSide = 8, maxSide = 8192;

    // Only --plugin: for tools that choose the parameters and sizes themselves.
    static HostOptionSet PluginOnly() {
        HostOptionSet which;
        which.sets = which.params = which.bpm = which.key = which.size = false;
        return which;
    }
};

// An App set up the way every tool wants it: no CLI11 help (each tool
// prints its own usage text), unknown arguments left for ParseCommandLine to
// name, the last of a repeated option kept.
void PrepareApp(CLI::App& app);

void AddHostOptions(CLI::App& app, HostOptions* options, const HostOptionSet& which);

// Typed options whose refusals read the same everywhere.
// A whole number from min to max: "--NAME takes <what>; not 'TEXT'".
CLI::Option* AddCount(CLI::App& app, const std::string& names, long* out, long min, long max, const std::string& what);
// A finite number with `ok` true: "--NAME takes <what>; not 'TEXT'".
CLI::Option* AddNumber(CLI::App& app, const std::string& names, double* out, bool (*ok)(double),
                       const std::string& what);
// Any text; `non_empty`: "--NAME needs <what>" for "".
CLI::Option* AddText(CLI::App& app, const std::string& names, std::string* out, bool non_empty,
                     const std::string& what);
// A switch without a value: "--NAME takes no value" for --NAME=x.
CLI::Option* AddSwitch(CLI::App& app, const std::string& names, bool* out);

// Parses argv[1..argc); false with one line in *error (no "see --help":
// each tool adds its own pointer to its usage). Arguments the app does not
// know are an error, unless `rest` takes them (in order) for another parser.
bool ParseCommandLine(CLI::App& app, int argc, const char* const* argv, std::string* error,
                      std::vector<std::string>* rest = nullptr);

}  // namespace headless
