// The look leaves out a term only when its weight is exactly 0. A host may send
// values outside a parameter's range (they are stored as sent), so every other
// value, negative ones too, must give the picture of the formula: the look with
// its skips taken out.
#include "core_fixture.h"
#include "effect/nacrel.h"
#include "framework/shader_assembly.h"

namespace {

// The look with every skip removed: each term computed whatever its weight.
std::string FormulaLook() {
    const struct {
        const char* skip;
        const char* formula;
    } skips[] = {{"if (Liquid == 0.0) return vec4(w, 0.0, 0.0);", ""},
                 {"if (Detail != 0.0) {", "{"},
                 {"if (Liquid != 0.0) shade = mix(", "shade = mix("}};
    std::string text = nacrel::LookSource();
    for (const auto& s : skips) {
        const std::string next = fx::ReplaceFirst(text, s.skip, s.formula);
        EXPECT_NE(next, text) << "the look no longer has the skip " << s.skip;
        text = next;
    }
    return text;
}

}  // namespace

class LookSkipsTest : public CoreGlTest {
protected:
    static constexpr int kW = 96, kH = 54;

    // Three frames of the still figure; the host framebuffer's pixels. Flow 0
    // keeps the picture independent of each instance's own clock.
    std::vector<uint8_t> Render(nacrel::Nacrel& e, const std::vector<std::pair<const char*, float>>& settings) {
        EXPECT_TRUE(Init(e, kW, kH));
        SetParam(e, "Flow", 0.0f);
        for (const auto& s : settings) SetParam(e, s.first, s.second);
        headless::InputTexture input;
        MakeInput(input, kW, kH);
        headless::HostFramebuffer host;
        EXPECT_TRUE(host.Create(kW, kH));
        for (int f = 0; f < 3; ++f) {
            e.SetHostTime(1.0 + f / 30.0);
            EXPECT_EQ(Frame(e, input, host), ffgl::kSuccess);
        }
        std::vector<uint8_t> px = host.ReadRgba();
        e.DeInitGL();
        return px;
    }
};

TEST_F(LookSkipsTest, EveryWeightButExactlyZeroFollowsTheFormula) {
    const std::string formula = FormulaLook();
    const std::vector<std::vector<std::pair<const char*, float>>> cases = {
        {{"Liquid", -0.25f}},
        {{"Detail", -0.2f}},
        {{"Liquid", -0.25f}, {"Detail", -0.2f}, {"Preset", 2}},
        {{"Liquid", 1.3f}, {"Detail", 1.2f}},
        {{"Liquid", 0.0f}, {"Detail", 0.0f}},  // the skips themselves: exact
        {{"Liquid", 0.4f}, {"Preset", 1}},
    };
    for (const auto& settings : cases) {
        testing::Message what;
        for (const auto& s : settings) what << s.first << " " << s.second << " ";
        SCOPED_TRACE(what);
        nacrel::Nacrel skipping;
        nacrel::Nacrel reference(formula);
        const std::vector<uint8_t> got = Render(skipping, settings);
        const std::vector<uint8_t> want = Render(reference, settings);
        ASSERT_EQ(got.size(), want.size());
        size_t off = 0, covered = 0;
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const int d = std::abs(int(got[i]) - int(want[i]));
            off += d > 1;
            worst = std::max(worst, d);
            covered += i % 4 == 3 && want[i] > 0;
        }
        EXPECT_EQ(off, 0u) << "channels more than one step from the formula, the worst by " << worst;
        EXPECT_GT(covered, got.size() / 40) << "the figure is in the picture";
    }
}
