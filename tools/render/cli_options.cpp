/*
 * Registers --background and --fps as callback options. Each parses its value as CLI11 reads it,
 * and unparsable text throws a ValidationError that CLI11 reports with the words shown.
 */
#include "render/cli_options.h"

namespace render {

void AddBackgroundOption(CLI::App& app, Background* out, bool* given) {
    app.add_option_function<std::string>("--background", [out, given](const std::string& v) {
        if (!ParseBackground(v, out))
            throw CLI::ValidationError("--background takes black, white, grey, checker or #rrggbb; not '" + v + "'");
        // *given is set only after a successful parse.
        if (given != nullptr) *given = true;
    });
}

void AddRateOption(CLI::App& app, Rate* out, bool* given) {
    app.add_option_function<std::string>("--fps", [out, given](const std::string& v) {
        if (!ParseRate(v, out))
            throw CLI::ValidationError("--fps takes a rate above 0 (30, 29.97, 30000/1001); not '" + v + "'");
        if (given != nullptr) *given = true;
    });
}

}  // namespace render
