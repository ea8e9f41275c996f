// A few pictures of the look pinned as golden images (tests/golden/*.png, made
// by this project, premultiplied as the plug-in gives them). A render may differ from its golden by run-to-run noise but
// not by a changed formula. scripts/update-goldens.sh rewrites them on purpose;
// nothing here ever writes them unless NACREL_UPDATE_GOLDENS is set.
#include <string>

#include "headless/png_io.h"
#include "look_fixture.h"
#include "tests/support/golden_files.h"

namespace {

struct Golden {
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
};

const std::vector<Golden>& Goldens() {
    static const std::vector<Golden> list = {
        {"liquid_silver", {}},
        {"contour_gold", {{"Preset", 1}, {"Palette", 1}}},
        {"mercury_black", {{"Preset", 2}, {"Palette", 2}, {"Rim_3D", 1}}},
        {"ripple_oil", {{"Preset", 3}, {"Palette", 3}, {"Volume_3D", 1}}},
        {"foil_cobalt", {{"Preset", 4}, {"Palette", 5}, {"Exposure", 1.2f}}},
    };
    return list;
}

std::string GoldenPath(const char* name) { return golden::Path(std::string(name) + ".png"); }

}  // namespace

using GoldenTest = LookTest;

TEST_F(GoldenTest, LookMatchesItsGoldenImages) {
    const bool update = golden::Updating();
    for (const Golden& g : Goldens()) {
        SCOPED_TRACE(g.name);
        const Picture p = Render(g.settings, 3.0, 4);
        ASSERT_EQ(p.Count(), static_cast<size_t>(kW * kH));
        std::string error;
        if (update) {
            ASSERT_TRUE(headless::WritePng(GoldenPath(g.name), kW, kH, p.px, headless::RowOrder::kBottomUp, &error))
                << error;
            continue;
        }
        int w = 0, h = 0;
        std::vector<uint8_t> golden;
        ASSERT_TRUE(headless::ReadPng(GoldenPath(g.name), &w, &h, &golden, headless::RowOrder::kBottomUp, &error))
            << error << " (scripts/update-goldens.sh makes the golden images)";
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        // Noise moves a channel by a step or two here and there; a changed formula
        // moves many pixels by more.
        double sum = 0.0;
        size_t far = 0;
        for (size_t i = 0; i < golden.size(); ++i) {
            const int d = std::abs(int(golden[i]) - int(p.px[i]));
            sum += d;
            far += d > 6;
        }
        EXPECT_LT(sum / golden.size(), 0.5) << "mean difference per channel";
        EXPECT_LT(far, golden.size() / 200) << "channels more than 6 steps off";
    }
}
