/*
 * Builds CLI11 options whose callbacks run the cli_parse.h parsers and throw CLI::ValidationError
 * worded with the option's long name, then turns every CLI11 parse failure into one short line. A
 * tool calls PrepareApp first, since option_defaults only shapes options added after it. It then
 * adds options with AddHostOptions and the Add helpers, and finally calls ParseCommandLine, whose
 * callbacks write into the caller's variables. Those variables must outlive the parse, because the
 * callbacks hold pointers to them.
 */
#include "headless/command_line.h"

#include "headless/cli_parse.h"
#include "headless/printable.h"

namespace headless {
namespace {

// "--frames" from "-f,--frames": the name messages use.
std::string LongName(const std::string& names) {
    // The last comma picks the final spelling; names without a comma are used whole.
    const size_t comma = names.rfind(',');
    return comma == std::string::npos ? names : names.substr(comma + 1);
}

// Above 0 and at most 1000: 0 is refused, 1000 is accepted.
bool IsTempo(double v) { return v > 0 && v <= 1000; }

}  // namespace

void PrepareApp(CLI::App& app) {
    // With no argument, set_help_flag removes CLI11's built-in help flag.
    app.set_help_flag();
    // allow_extras leaves unknown arguments in remaining() instead of failing, so ParseCommandLine
    // can report them or hand them on.
    app.allow_extras();
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* AddCount(CLI::App& app, const std::string& names, long* out, long min, long max, const std::string& what) {
    const std::string name = LongName(names);
    return app.add_option_function<std::string>(
        names, [=](const std::string& text) {
            // The refusal is a ValidationError, which ParseCommandLine passes on with this wording
            // unchanged.
            if (!ParseLong(text, min, max, out)) throw CLI::ValidationError(name + " takes " + what + "; not '" + text + "'");
        });
}

CLI::Option* AddNumber(CLI::App& app, const std::string& names, double* out, bool (*ok)(double),
                       const std::string& what) {
    const std::string name = LongName(names);
    return app.add_option_function<std::string>(names, [=](const std::string& text) {
        double v = 0;
        if (!ParseDouble(text, &v) || !ok(v)) throw CLI::ValidationError(name + " takes " + what + "; not '" + text + "'");
        *out = v;
    });
}

CLI::Option* AddText(CLI::App& app, const std::string& names, std::string* out, bool non_empty,
                     const std::string& what) {
    const std::string name = LongName(names);
    return app
        .add_option_function<std::string>(names,
                                          [=](const std::string& text) {
                                              if (non_empty && text.empty())
                                                  throw CLI::ValidationError(name + " needs " + what);
                                              *out = text;
                                          })
        ->description(what);  // what "--NAME needs" when the value is missing
}

CLI::Option* AddSwitch(CLI::App& app, const std::string& names, bool* out) {
    const std::string name = LongName(names);
    // CLI11 would read "--quiet=false" as off; a switch here takes no value.
    return app.add_flag_function(names, [=](std::int64_t) { *out = true; })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->disable_flag_override(true);
}

void AddHostOptions(CLI::App& app, HostOptions* o, const HostOptionSet& which) {
    if (which.plugin) AddText(app, "--plugin", &o->plugin, true, "a path");
    if (which.sets)
        app.add_option_function<std::vector<std::string>>(
               "--set",
               [o](const std::vector<std::string>& all) {
                   // Every value is checked before any is stored, so one bad value leaves o->sets
                   // unchanged; an '=' at the start means an empty NAME and is refused, e.g. "=3".
                   for (const std::string& v : all) {
                       const size_t eq = v.find('=');
                       if (eq == std::string::npos || eq == 0)
                           throw CLI::ValidationError("--set takes NAME=VALUE; not '" + v + "'");
                   }
                   // Values are appended, not replaced, so they keep their command-line order.
                   o->sets.insert(o->sets.end(), all.begin(), all.end());
               })
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1);
    // The each callback records that --params appeared, apart from the file text itself.
    if (which.params)
        AddText(app, "--params", &o->paramsFile, true, "a file")->each([o](const std::string&) { o->paramsGiven = true; });
    if (which.bpm) AddNumber(app, "--bpm", &o->bpm, IsTempo, "a tempo above 0, at most 1000");
    if (which.key) AddText(app, "--key", &o->key, true, "chroma or luma");
    if (which.size) {
        // The limits are copied into the callback, because `which` is only a reference that need
        // not outlive this call.
        const long min = which.minSide, max = which.maxSide;
        app.add_option_function<std::string>("--size", [o, min, max](const std::string& v) {
            if (!ParseSize(v, min, max, &o->width, &o->height))
                throw CLI::ValidationError("--size takes WxH with each side from " + std::to_string(min) + " to " +
                                           std::to_string(max) + ", e.g. 640x360; not '" + v + "'");
            o->sizeGiven = true;
        });
    }
}

bool ParseCommandLine(CLI::App& app, int argc, const char* const* argv, std::string* error,
                      std::vector<std::string>* rest) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11's error class name picks the rewrite; messages thrown by our own callbacks
        // (ValidationError) are kept as they are.
        const std::string kind = e.get_name();
        std::string text = e.what();
        if (text.find("disallowed flag override") != std::string::npos) {
            // "quiet was given a disallowed flag override": --quiet=x.
            text = "--" + text.substr(0, text.find(' ')) + " takes no value";
        } else if (kind == "ArgumentMismatch" || kind == "RequiredError") {
            // "--frames: 1 required TEXT missing": the option's name first.
            const std::string name = text.substr(0, text.find(':'));
            // The option's description, set by AddText, says what the value should be, e.g.
            // "--plugin needs a path"; options without one get "a value".
            const CLI::Option* option = app.get_option_no_throw(name);
            const std::string what = option != nullptr ? option->get_description() : "";
            text = name + " needs " + (what.empty() ? "a value" : what);
        } else if (kind != "ValidationError") {
            text = "cannot read the command line: " + text;
        }
        *error = Printable(text);  // the value quoted may hold control characters
        return false;
    }
    const std::vector<std::string> unknown = app.remaining();
    // When rest is given, unknown arguments are never an error.
    if (rest != nullptr) {
        *rest = unknown;
        return true;
    }
    if (!unknown.empty()) {
        // Only the first unknown argument is named; a lone "-" counts as an argument, not an
        // option.
        const std::string& first = unknown.front();
        *error = Printable(first.size() > 1 && first[0] == '-' ? "unknown option '" + first + "'"
                                                               : "unexpected argument '" + first + "'");
        return false;
    }
    return true;
}

}  // namespace headless
