// The number and size parsers both command-line hosts use: whole text or
// nothing, within the caller's limits.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "headless/cli_parse.h"
#include "headless/command_line.h"

namespace {

// Limits 1 to 1000000: "0" and "1000001" sit just outside them, and "-4" falls below the minimum.
// Partial text such as "12abc" or "3.5" is refused, as is overflow.
TEST(HeadlessCliParse, IntegersTakeTheWholeTextWithinLimits) {
    const struct {
        const char* text;
        bool ok;
        long value;
    } cases[] = {
        {"1", true, 1},     {"1000000", true, 1000000}, {"0", false, 0},   {"1000001", false, 0},
        {"", false, 0},     {"12abc", false, 0},        {"3.5", false, 0}, {"99999999999999999999", false, 0},
        {"-4", false, 0},   {"x", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // -7 is a marker: a failed parse must leave the output as it was.
        long v = -7;
        ASSERT_EQ(headless::ParseLong(c.text, 1, 1000000, &v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -7) << "untouched on failure";
    }
    long v = 0;
    // With the full range of long, the same "-4" passes, so its earlier refusal came from the
    // minimum and not from the sign.
    EXPECT_TRUE(headless::ParseLong("-4", LONG_MIN, LONG_MAX, &v));
    EXPECT_EQ(v, -4);
}

// Sign, decimals and exponent are accepted. "nan", "inf", "1e999" (which overflows to infinity)
// and trailing units are refused.
TEST(HeadlessCliParse, NumbersAreFiniteAndWhole) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"30", true, 30}, {"29.97", true, 29.97}, {"-0.5", true, -0.5}, {"1e3", true, 1000},
        {"", false, 0},   {"nan", false, 0},      {"inf", false, 0},    {"1e999", false, 0},
        {"12fps", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -7;
        ASSERT_EQ(headless::ParseDouble(c.text, &v), c.ok);
        // A failed parse must leave -7 in place.
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -7);
    }
}

// Each tool passes its own side limits: ffgl-host 1..16384, nacrel-render 8..8192.
TEST(HeadlessCliParse, SizesAreWxHWithinTheCallersLimits) {
    // The same text passes or fails by the caller's limits: "1x1" passes with 1 to 16384 but not 8
    // to 8192, and "16384x8" fails under 8192. The separator is x or X, with exactly two sides.
    const struct {
        const char* text;
        long min, max;
        bool ok;
        int w, h;
    } cases[] = {
        {"640x360", 1, 16384, true, 640, 360},
        {"640X360", 8, 8192, true, 640, 360},
        {"1x1", 1, 16384, true, 1, 1},
        {"1x1", 8, 8192, false, 0, 0},
        {"16384x8", 1, 16384, true, 16384, 8},
        {"16384x8", 8, 8192, false, 0, 0},
        {"16385x8", 1, 16384, false, 0, 0},
        {"64x", 8, 8192, false, 0, 0},
        {"x64", 8, 8192, false, 0, 0},
        {"16by12", 1, 16384, false, 0, 0},
        {"64x36x2", 8, 8192, false, 0, 0},
        {"", 8, 8192, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int w = 0, h = 0;
        ASSERT_EQ(headless::ParseSize(c.text, c.min, c.max, &w, &h), c.ok);
        // Sides are compared only on success, since a refusal has no values to check.
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

// The shortest form without trailing zeros; a million switches to exponent form, "1e+06". A float
// gives the same text as a double.
TEST(HeadlessCliParse, NumbersPrintShort) {
    EXPECT_EQ(headless::FormatNumber(0.5), "0.5");
    EXPECT_EQ(headless::FormatNumber(30), "30");
    EXPECT_EQ(headless::FormatNumber(2.5f), "2.5");
    EXPECT_EQ(headless::FormatNumber(1e6), "1e+06");
}

// The shared command line: a table of argument lists, each read as a tool
// reads it, with what it must give or the one line it must say.
TEST(HeadlessCommandLine, TakesBothFormsKeepsTheLastAndSaysTheSameForTheSameMistake) {
    // Every target that the options under test write into.
    struct Parsed {
        headless::HostOptions host;
        long frames = 0;
        bool quiet = false;
        std::string out;
    };
    // A fresh app per call, so nothing carries over between cases. "tool" is put first because
    // ParseCommandLine reads argv as a program receives it.
    auto parse = [](std::vector<std::string> args, Parsed* p, std::string* error) {
        CLI::App app("tool");
        headless::PrepareApp(app);
        headless::AddHostOptions(app, &p->host, headless::HostOptionSet{});
        headless::AddCount(app, "--frames", &p->frames, 1, 1000, "a count of at least 1");
        headless::AddSwitch(app, "-q,--quiet", &p->quiet);
        headless::AddText(app, "-o,--out", &p->out, true, "a file name");
        args.insert(args.begin(), "tool");
        std::vector<const char*> argv;
        // The pointers borrow the strings in args, which lives until the parse returns.
        for (const std::string& a : args) argv.push_back(a.c_str());
        return headless::ParseCommandLine(app, int(argv.size()), argv.data(), error);
    };
    // error is the exact line expected; a null error means the arguments must be accepted.
    const struct {
        std::vector<std::string> args;
        const char* error;  // null: accepted
        long frames;
        std::string out;
    } cases[] = {
        {{"--frames", "12", "-o", "a.mp4"}, nullptr, 12, "a.mp4"},
        {{"--frames=12", "--out=a.mp4"}, nullptr, 12, "a.mp4"},
        {{"--frames", "3", "--frames=12"}, nullptr, 12, ""},  // the last one counts
        {{"-o", "-x.mp4"}, nullptr, 0, "-x.mp4"},            // a value is the next argument, whatever it is
        {{"--out", "--frames"}, nullptr, 0, "--frames"},
        {{"--frames"}, "--frames needs a value", 0, ""},
        {{"-o"}, "--out needs a file name", 0, ""},
        {{"--out="}, "--out needs a file name", 0, ""},
        {{"--frames", "0"}, "--frames takes a count of at least 1; not '0'", 0, ""},
        {{"--frames=12abc"}, "--frames takes a count of at least 1; not '12abc'", 0, ""},
        {{"--quiet=x"}, "--quiet takes no value", 0, ""},
        {{"--bogus"}, "unknown option '--bogus'", 0, ""},
        {{"--bogus=1"}, "unknown option '--bogus=1'", 0, ""},
        {{"stray"}, "unexpected argument 'stray'", 0, ""},
        {{"--size", "4x4"}, "--size takes WxH with each side from 8 to 8192, e.g. 640x360; not '4x4'", 0, ""},
        {{"--set", "=1"}, "--set takes NAME=VALUE; not '=1'", 0, ""},
        {{"--set=Bands"}, "--set takes NAME=VALUE; not 'Bands'", 0, ""},
        {{"--bpm", "nan"}, "--bpm takes a tempo above 0, at most 1000; not 'nan'", 0, ""},
        {{"--bpm=1e300"}, "--bpm takes a tempo above 0, at most 1000; not '1e300'", 0, ""},
        {{"--plugin"}, "--plugin needs a path", 0, ""},
        {{"--params="}, "--params needs a file", 0, ""},
        {{"--key", ""}, "--key needs chroma or luma", 0, ""},
    };
    for (const auto& c : cases) {
        std::string line;
        // The trace shows the arguments of whichever case fails.
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        Parsed p;
        std::string error;
        const bool ok = parse(c.args, &p, &error);
        // For a refused line, only the refusal and its wording are checked, not the fields.
        if (c.error != nullptr) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(p.frames, c.frames);
        EXPECT_EQ(p.out, c.out);
    }
    // The host block: every option in both forms, --set repeatable in order.
    for (const bool inline_values : {false, true}) {
        // The same host options are built twice, first as separate name and value arguments, then
        // as name=value.
        std::vector<std::string> args;
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"--plugin", "x.so"}, {"--set", "A=1"}, {"--params", "p.json"}, {"--bpm", "90"},
                 {"--key", "luma"}, {"--size", "64x36"}, {"--set", "B=two words"}}) {
            if (inline_values) {
                args.push_back(name + "=" + value);
            } else {
                args.push_back(name);
                args.push_back(value);
            }
        }
        Parsed p;
        std::string error;
        ASSERT_TRUE(parse(args, &p, &error)) << error;
        EXPECT_EQ(p.host.plugin, "x.so");
        // Unlike --frames, where the last one counts, each --set is kept in order. "B=two words"
        // stays one argument, since the list reaches the parser without a shell.
        EXPECT_EQ(p.host.sets, (std::vector<std::string>{"A=1", "B=two words"}));
        EXPECT_EQ(p.host.paramsFile, "p.json");
        // Records that --params was given, apart from the file name it names.
        EXPECT_TRUE(p.host.paramsGiven);
        EXPECT_EQ(p.host.bpm, 90);
        EXPECT_EQ(p.host.key, "luma");
        // "64x36" is split into width and height.
        EXPECT_EQ(p.host.width, 64);
        EXPECT_EQ(p.host.height, 36);
    }
}

}  // namespace
