// What `--set`, `--rows`/`--cols` and numbered file names accept and refuse.
// The parameter list mirrors the kinds Nacrel has (options with spaces and
// symbols in their labels, ranges other than 0..1, display names that differ
// from names) plus the kinds it lacks, so the rules are checked without GL.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/contact_sheet.h"
#include "render/params.h"
#include "render/sequence_pattern.h"

namespace {

using render::ParamInfo;

std::vector<ParamInfo> Params() {
    std::vector<ParamInfo> p(7);
    p[0] = {0, "Preset", "Preset", 11, false, 0, 1, 0, {{"Liquid", 0}, {"Contour", 1}, {"Mercury", 2}, {"Ripple", 3}, {"Foil", 4}}};
    p[1] = {1, "Palette", "Palette", 11, false, 0, 1, 0,
            {{"Silver", 0}, {"Gold", 1}, {"Black Nacrel", 2}, {"Oil Slick", 3}, {"Rose", 4}, {"Cobalt", 5}}};
    p[2] = {4, "Bands", "Bands", 10, true, 1, 30, 2.5f, {}};
    p[3] = {10, "Rim_3D", "Rim 3D", 10, true, 0, 1, 0, {}};
    p[4] = {25, "Render_Scale", "Render Scale", 11, false, 0, 1, 0, {{"Auto", 0}, {"Full", 1}, {"75%", 2}, {"50%", 3}}};
    p[5] = {30, "Freeze", "Freeze", 0, false, 0, 1, 0, {}};
    p[6] = {31, "Caption", "Caption", 100, false, 0, 1, 0, {}};
    return p;
}

TEST(RenderParams, SettingsResolveByNameDisplayNameLabelOrIndex) {
    const struct {
        const char* text;
        bool ok;
        uint32_t index;
        float value;
        const char* message;  // part of the error, for the refused ones
    } cases[] = {
        {"Preset=Mercury", true, 0, 2, ""},
        {"preset=MERCURY", true, 0, 2, ""},
        {"Palette=Black Nacrel", true, 1, 2, ""},
        {"Palette=black_nacrel", true, 1, 2, ""},
        {"Palette=5", true, 1, 5, ""},
        {" Bands = 12.5 ", true, 4, 12.5f, ""},
        {"Bands=30", true, 4, 30, ""},
        {"Rim 3D=0.25", true, 10, 0.25f, ""},
        {"rim_3d=1", true, 10, 1, ""},
        {"Render Scale=75%", true, 25, 2, ""},
        {"Render_Scale=3", true, 25, 3, ""},
        {"Freeze=on", true, 30, 1, ""},
        {"Freeze=0", true, 30, 0, ""},
        {"Palette=6", false, 0, 0, "0 \"Silver\", 1 \"Gold\", 2 \"Black Nacrel\""},
        {"Palette=-1", false, 0, 0, "has no item '-1'"},
        {"Palette=Purple", false, 0, 0, "5 \"Cobalt\""},
        {"Palette=", false, 0, 0, "has no item ''"},
        {"Bands=0.5", false, 0, 0, "outside its range 1 to 30"},
        {"Bands=31", false, 0, 0, "outside its range 1 to 30"},
        {"Bands=lots", false, 0, 0, "takes a number from 1 to 30"},
        {"Bands=nan", false, 0, 0, "takes a number"},
        {"Bands=1e999", false, 0, 0, "takes a number"},
        {"Freeze=maybe", false, 0, 0, "on, off"},
        {"Caption=hello", false, 0, 0, "cannot be set from the command line"},
        {"Speed=2", false, 0, 0, "no parameter named 'Speed' (parameters: Preset, Palette, Bands, Rim_3D"},
        {"=2", false, 0, 0, "NAME=VALUE"},
        {"Bands", false, 0, 0, "NAME=VALUE"},
    };
    const auto params = Params();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        render::ParamSetting s;
        std::string error;
        const bool ok = render::ResolveSetting(params, c.text, &s, &error);
        ASSERT_EQ(ok, c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(s.index, c.index);
            EXPECT_FLOAT_EQ(s.value, c.value);
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        }
    }
}

TEST(RenderParams, SheetAxesListSweepOrEnumerate) {
    const struct {
        const char* spec;
        std::vector<std::string> shown;  // empty: refused
    } cases[] = {
        {"Preset", {"Liquid", "Contour", "Mercury", "Ripple", "Foil"}},
        {"palette", {"Silver", "Gold", "Black Nacrel", "Oil Slick", "Rose", "Cobalt"}},
        {"Palette=Gold,5,oil slick", {"Gold", "Cobalt", "Oil Slick"}},
        {"Bands", {"1", "8.25", "15.5", "22.75", "30"}},
        {"Bands=2:30:3", {"2", "16", "30"}},
        {"Rim 3D=0,0.5", {"0", "0.5"}},
        {"Freeze", {"off", "on"}},
        {"Bands=2:40:3", {}},  // leaves the range
        {"Bands=2:30:1", {}},  // a sweep needs two ends
        {"Bands=2:30", {}},
        {"Palette=Gold,Purple", {}},
        {"Caption", {}},
        {"Tempo", {}},
    };
    const auto params = Params();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        render::SheetAxis axis;
        std::string error;
        const bool ok = render::ParseAxis(params, c.spec, &axis, &error);
        ASSERT_EQ(ok, !c.shown.empty()) << error;
        std::vector<std::string> shown;
        for (const auto& s : axis.settings) shown.push_back(s.shown);
        if (ok) EXPECT_EQ(shown, c.shown);
    }
}

TEST(RenderParams, NumberedNamesTakeOneIntegerConversionOnly) {
    const struct {
        const char* pattern;
        const char* seventh;  // the name of number 7; null: refused
    } cases[] = {
        {"frames/%04d.png", "frames/0007.png"},
        {"f%d.png", "f7.png"},
        {"f%3d.png", "f  7.png"},
        {"100%% %02d.png", "100% 07.png"},
        {"plain.png", nullptr},
        {"%d-%d.png", nullptr},
        {"%s.png", nullptr},
        {"%n.png", nullptr},
        {"%x.png", nullptr},
        {"%-4d.png", nullptr},
        {"%10d.png", nullptr},
        {"f%04", nullptr},
        {"50%.png", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        render::SequencePattern p;
        const bool ok = render::SequencePattern::Parse(c.pattern, &p);
        ASSERT_EQ(ok, c.seventh != nullptr);
        if (ok) EXPECT_EQ(p.Format(7), c.seventh);
    }
}

}  // namespace
