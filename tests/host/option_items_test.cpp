// Hosts, automation and MIDI mappings send option values that are no item index
// (a controller sweeping 0..1, a stored 2.0, garbage). Whatever arrives, the item
// the host displays is the item the whole frame uses: the picture and the GL
// objects the frame makes are exactly those of that item sent as its index.
#include <cmath>
#include <limits>
#include <map>

#include "look_fixture.h"

namespace {

struct OptionRun {
    std::string display;                // code 7 after the value was set
    std::vector<uint8_t> px;            // the last frame
    headless::GlObjectCounts objects;   // live objects before de-instantiation
};

}  // namespace

class OptionItemsTest : public LookTest {
protected:
    static constexpr int kSide = 64, kTall = 48, kFrames = 6;

    // A moving performer (arms waving at host times 7..8 s) so that motion, reveal
    // and debris all have something to do; `base` first, then the option's value.
    OptionRun Run(const std::vector<std::pair<const char*, float>>& base, const char* option, float value) {
        OptionRun run;
        headless::InputTexture input;
        std::string error;
        EXPECT_TRUE(input.Create(kSide, kTall, 0, 0, &error)) << error;
        headless::HostFramebuffer target;
        EXPECT_TRUE(target.Create(kSide, kTall));
        void* instance = Instantiate(kSide, kTall);
        if (!instance) return run;
        for (const auto& s : base) EXPECT_EQ(plugin_->SetParameter(instance, Index(s.first), s.second), ffgl::kSuccess);
        EXPECT_EQ(plugin_->SetParameter(instance, Index(option), value), ffgl::kSuccess) << option << " " << value;
        run.display = plugin_->ParameterDisplay(instance, Index(option)).value_or("?");
        for (int f = 0; f < kFrames; ++f) {
            const double time = 7.0 + f / 30.0;
            EXPECT_TRUE(input.Upload(headless::SyntheticPerformer(kSide, kTall, time)));
            plugin_->SetTime(instance, time);
            target.Clear(0, 0, 0, 0);
            headless::CallReport r =
                headless::ProcessChecked(*plugin_, instance, {&input}, target, {0, 0, kSide, kTall});
            EXPECT_TRUE(r.Ok()) << r.Describe("process");
        }
        run.px = target.ReadRgba();
        run.objects = headless::CountGlObjects();
        Deinstantiate(instance);
        return run;
    }

    uint32_t Index(const char* name) {
        const int i = IndexOf(name);
        EXPECT_GE(i, 0) << name;
        return static_cast<uint32_t>(i);
    }

    std::string ItemLabel(const char* option, uint32_t item) {
        return plugin_->ParameterElementName(Index(option), item).value_or("?");
    }
};

TEST_F(OptionItemsTest, EveryOptionValueActsAsTheItemTheHostDisplays) {
    const float kHuge = 1e30f;
    const struct {
        const char* option;
        std::vector<std::pair<const char*, float>> base;  // what makes the option matter
        std::vector<std::pair<float, uint32_t>> values;   // value sent -> item it selects
    } cases[] = {
        // Alpha keys on the performer's alpha, luma on its brightness: with Scope "Person"
        // the mask field, physics and look all follow the source.
        {"Mask_Source", {{"Scope", 1}}, {{0.49f, 0}, {0.5f, 1}, {0.99f, 1}, {2, 0}, {-1, 0}, {kHuge, 0}}},
        {"Scope", {}, {{0.49f, 0}, {0.5f, 1}, {0.99f, 1}, {2, 0}, {-1, 0}, {kHuge, 0}}},
        // "No Motion" makes no reveal passes; "Motion" reveals only what moves.
        {"Motion_Mode", {}, {{0.49f, 0}, {0.5f, 1}, {0.99f, 1}, {2, 0}, {-1, 0}, {kHuge, 0}}},
        // "None" throws nothing, "Auto" the effect's own material, 11 "Digital".
        {"Material", {{"Debris", 1}}, {{0.49f, 0}, {0.5f, 1}, {0.99f, 1}, {10.6f, 11}, {12, 0}, {-1, 0}, {kHuge, 0}}},
        {"Render_Scale", {}, {{0.49f, 0}, {2.5f, 3}, {4, 0}, {-1, 0}, {kHuge, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        std::map<uint32_t, OptionRun> exact;  // each item sent as its own index
        for (const auto& v : c.values) {
            if (!exact.count(v.second)) exact[v.second] = Run(c.base, c.option, static_cast<float>(v.second));
        }
        // The items in the table must look different, or the comparison below proves nothing.
        if (exact.size() > 1) {
            EXPECT_TRUE(exact.begin()->second.px != std::next(exact.begin())->second.px ||
                        exact.begin()->second.objects != std::next(exact.begin())->second.objects)
                << "items " << exact.begin()->first << " and " << std::next(exact.begin())->first << " look the same";
        }
        for (const auto& v : c.values) {
            SCOPED_TRACE(testing::Message() << "value " << v.first);
            const OptionRun& want = exact[v.second];
            EXPECT_EQ(want.display, ItemLabel(c.option, v.second));
            const OptionRun got = Run(c.base, c.option, v.first);
            EXPECT_EQ(got.display, want.display);
            EXPECT_TRUE(got.px == want.px) << "the picture is not that of \"" << want.display << "\"";
            EXPECT_EQ(got.objects, want.objects) << headless::DescribeObjectChange(want.objects, got.objects);
        }
    }
}

TEST_F(OptionItemsTest, NaNIsRefusedAndTheItemStays) {
    void* instance = Instantiate(kSide, kTall);
    ASSERT_NE(instance, nullptr);
    for (const char* option : {"Mask_Source", "Scope", "Motion_Mode", "Material", "Render_Scale"}) {
        ASSERT_EQ(plugin_->SetParameter(instance, Index(option), 1.0f), ffgl::kSuccess);
        const std::string before = plugin_->ParameterDisplay(instance, Index(option)).value_or("?");
        EXPECT_EQ(plugin_->SetParameter(instance, Index(option), std::numeric_limits<float>::quiet_NaN()),
                  ffgl::kFail)
            << option;
        EXPECT_EQ(plugin_->GetParameter(instance, Index(option)).value_or(-1.0f), 1.0f) << option;
        EXPECT_EQ(plugin_->ParameterDisplay(instance, Index(option)).value_or("?"), before) << option;
    }
    Deinstantiate(instance);
}
