// What `--rows`/`--cols` and numbered file names accept and refuse, against a
// parameter table shaped like Nacrel's (param_fixture.h). The `--set` rules
// are the headless library's (headless_params_test.cpp).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_fixture.h"
#include "render/contact_sheet.h"
#include "render/sequence_pattern.h"

namespace {

// A bare name enumerates the parameter's choices, or sweeps a number's range in five even steps
// (Bands 1 to 30 by 7.25). "=a:b:n" sweeps n values, and a comma list picks choices by name in any
// case or by index: in the palette list 5 is Cobalt.
TEST(RenderParams, SheetAxesListSweepOrEnumerate) {
    const struct {
        const char* spec;
        // An empty list doubles as the expectation that ParseAxis refuses the spec.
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
    const auto params = param_fixture::NacrelLikeParams();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        render::SheetAxis axis;
        std::string error;
        const bool ok = render::ParseAxis(params, c.spec, &axis, &error);
        ASSERT_EQ(ok, !c.shown.empty()) << error;
        std::vector<std::string> shown;
        for (const auto& s : axis.settings) shown.push_back(s.shown);
        // Only accepted axes are compared, since a refused one leaves its settings unchecked.
        if (ok) {
            EXPECT_EQ(shown, c.shown);
        }
    }
}

// One integer conversion with an optional zero flag and width, plus "%%" as a literal percent, is
// accepted. No conversion, two, other letters, "-", width 10 or a trailing "%" are refused.
TEST(RenderParams, NumberedNamesTakeOneIntegerConversionOnly) {
    const struct {
        const char* pattern;
        // A null pointer marks refusal, checked against Parse's result.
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
        if (ok) {
            // Format fills the conversion as printf would: "%3d" pads 7 to two spaces then 7, and
            // "%%" prints one "%".
            EXPECT_EQ(p.Format(7), c.seventh);
        }
    }
}

}  // namespace
