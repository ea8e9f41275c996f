// The picture, pinned exactly: the moving performer through every preset and
// every debris material, at full and half render scale with the motion reveal on,
// compared with frames an earlier build made (tests/golden/frames/). A change that
// only removes work must leave every channel of every pixel within one step; a
// changed look needs scripts/update-goldens.sh and a look at the new frames. The
// same holds with Liquid or Detail at 0, where whole terms have no weight.
#include <string>

#include "headless/png_io.h"
#include "look_fixture.h"
#include "tests/support/golden_files.h"

namespace {

constexpr float kFull = 1;  // Render_Scale items
constexpr float kHalf = 3;
constexpr double kStart = 7.0;  // the performer raises its arms and waves: it sheds debris
constexpr int kFrames = 16;     // the physics has warmed up, pieces are in flight

struct Case {
    std::string name;
    std::vector<std::pair<const char*, float>> settings;
};

std::vector<Case> Cases() {
    static const char* const presets[] = {"liquid", "contour", "mercury", "ripple", "foil"};
    static const char* const materials[] = {"none",  "auto",    "fragment", "solid", "leaf_paper", "water",
                                            "viscous", "gas_fire", "light",   "sparks", "sand_dust", "digital"};
    std::vector<Case> cases;
    for (int p = 0; p < 5; ++p) {
        // The motion reveal shows the metal where the performer moves, at both
        // scales; without it the whole body is metal.
        cases.push_back({std::string(presets[p]) + "_full", {{"Preset", float(p)}, {"Motion_Mode", 1}, {"Render_Scale", kFull}}});
        cases.push_back({std::string(presets[p]) + "_half", {{"Preset", float(p)}, {"Motion_Mode", 1}, {"Render_Scale", kHalf}}});
        cases.push_back({std::string(presets[p]) + "_still", {{"Preset", float(p)}, {"Motion_Mode", 0}, {"Render_Scale", kFull}}});
    }
    // Each material with the debris at its most, over the presets and the two
    // scales in turn.
    for (int m = 1; m < 12; ++m) {
        const bool full = m % 2 == 1;
        cases.push_back({std::string("debris_") + materials[m] + (full ? "_full" : "_half"),
                         {{"Preset", float(m % 5)},
                          {"Material", float(m)},
                          {"Debris", 1},
                          {"Motion_Mode", 1},
                          {"Render_Scale", full ? kFull : kHalf}}});
    }
    return cases;
}

// Terms that a parameter at 0 (or 1) takes out of the picture: leaving their work
// out must not move a pixel.
std::vector<Case> WeightlessCases() {
    return {
        {"weightless_liquid0", {{"Liquid", 0}, {"Motion_Mode", 0}}},
        {"weightless_detail0", {{"Detail", 0}, {"Preset", 2}, {"Motion_Mode", 0}}},
        {"weightless_both0", {{"Liquid", 0}, {"Detail", 0}, {"Preset", 1}, {"Motion_Mode", 0}}},
        {"weightless_liquid1", {{"Liquid", 1}, {"Preset", 4}, {"Motion_Mode", 0}, {"Render_Scale", kHalf}}},
        {"weightless_liquid0_motion", {{"Liquid", 0}, {"Motion_Mode", 1}, {"Material", 1}, {"Debris", 1}}},
    };
}

}  // namespace

class ReferenceFramesTest : public LookTest {
protected:
    // Renders each case and compares it with its reference frame, or writes the
    // reference when the golden files are being rewritten.
    void CheckAll(const std::vector<Case>& cases) {
        const bool update = golden::Updating();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Picture p = Render(c.settings, kStart, kFrames, headless::FigureBackground::kTransparent, true);
            ASSERT_EQ(p.Count(), static_cast<size_t>(kW * kH));
            const std::string path = golden::Path("frames/" + c.name + ".png");
            std::string error;
            if (update) {
                ASSERT_TRUE(headless::WritePng(path, kW, kH, p.px, headless::RowOrder::kBottomUp, &error)) << error;
                continue;
            }
            int w = 0, h = 0;
            std::vector<uint8_t> reference;
            ASSERT_TRUE(headless::ReadPng(path, &w, &h, &reference, headless::RowOrder::kBottomUp, &error))
                << error << " (scripts/update-goldens.sh makes the reference frames)";
            ASSERT_EQ(w, kW);
            ASSERT_EQ(h, kH);
            size_t off = 0, first = 0;
            int worst = 0;
            for (size_t i = 0; i < reference.size(); ++i) {
                const int d = std::abs(int(reference[i]) - int(p.px[i]));
                if (d > 1 && off++ == 0) first = i;
                worst = std::max(worst, d);
            }
            EXPECT_EQ(off, 0u) << "channels more than one step off, the worst by " << worst << ", the first at pixel "
                               << first / 4 << " channel " << first % 4;
        }
    }
};

TEST_F(ReferenceFramesTest, EveryPresetAndMaterialRendersItsReferenceFrame) { CheckAll(Cases()); }

TEST_F(ReferenceFramesTest, TermsWithoutWeightLeaveThePictureAsItWas) { CheckAll(WeightlessCases()); }
