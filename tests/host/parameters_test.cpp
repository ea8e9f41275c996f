/*
 * Compares the plugin's parameter description, and its per-instance values and display texts, with
 * the table from NacrelParameters. Table entry i is expected to be plugin parameter i. The global
 * queries need no instance, while the others run on fresh 64 x 36 instances. The value_or
 * sentinels turn a missing answer into a failed comparison rather than a crash.
 */
#include <cmath>

#include "host_fixture.h"
#include "tests/support/nacrel_parameters.h"

namespace {

using nacreltest::Expected;
using nacreltest::NacrelParameters;

}  // namespace

using ParametersTest = HostTest;

TEST_F(ParametersTest, GlobalDescriptionMatchesTheTable) {
    const auto& expected = NacrelParameters();
    // The counts are compared first, so the loop never queries an index the plugin lacks.
    ASSERT_EQ(plugin_->NumParameters().value_or(0), expected.size());
    for (uint32_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(plugin_->ParameterName(i).value_or("?"), e.name);
        EXPECT_EQ(plugin_->ParameterType(i).value_or(999), e.type);
        EXPECT_FLOAT_EQ(plugin_->ParameterDefault(i).value_or(-1), e.def);
        EXPECT_EQ(plugin_->ParameterUsage(i).value_or(999), 0u);
        auto range = plugin_->ParameterRange(i);
        ASSERT_TRUE(range.has_value());
        EXPECT_FLOAT_EQ(range->min, e.min);
        EXPECT_FLOAT_EQ(range->max, e.max);
        EXPECT_EQ(plugin_->NumParameterElements(i).value_or(999), e.items.size());
        for (uint32_t k = 0; k < e.items.size(); ++k) {
            EXPECT_EQ(plugin_->ParameterElementName(i, k).value_or("?"), e.items[k]);
            // Each option item's value is its index as a float.
            EXPECT_FLOAT_EQ(plugin_->ParameterElementValue(i, k).value_or(-1), static_cast<float>(k));
        }
        // Visibility is queried without an instance and must be 1.
        EXPECT_EQ(plugin_->ParameterVisibility(nullptr, i), 1u);
    }
    // An index past the table must yield no name.
    EXPECT_FALSE(plugin_->ParameterName(26).has_value());
}

TEST_F(ParametersTest, InstanceShowsDisplayNamesDefaultsAndValueTexts) {
    void* instance = Instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    const auto& expected = NacrelParameters();
    for (uint32_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(plugin_->ParameterDisplayName(instance, i).value_or("?"), e.display);
        EXPECT_FLOAT_EQ(plugin_->GetParameter(instance, i).value_or(-1), e.def);
        const std::string shown = plugin_->ParameterDisplay(instance, i).value_or("?");
        if (!e.items.empty()) {
            // The default is used as the item index, truncated by the cast, so the shown text must
            // be the default item's name.
            EXPECT_EQ(shown, e.items[static_cast<size_t>(e.def)]);
        }
    }
    // A short buffer gets a truncated name and nothing past it.
    EXPECT_EQ(plugin_->ParameterDisplayName(instance, 12, 6).value_or("?"), "Motion");
    Deinstantiate(instance);
}

TEST_F(ParametersTest, ValuesAreStoredUnchanged) {
    void* instance = Instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    const struct {
        const char* name;
        float value;
        const char* shown;
    } cases[] = {
        {"Material", 3.0f, "Solid"},                 // debris material 1
        {"Mask_Source", 2.0f, "Alpha (OrvoAlpha)"},  // not an item: selects the first
        {"Preset", 3.0f, "Ripple"},
        {"Palette", 5.0f, "Cobalt"},
        {"Bands", 17.5f, nullptr},
        {"Inertia", 1.75f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = IndexOf(c.name);
        ASSERT_GE(index, 0);
        EXPECT_EQ(plugin_->SetParameter(instance, index, c.value), ffgl::kSuccess);
        // The value is compared exactly, not as a float near-match: 17.5 Bands and 1.75 Inertia
        // must come back unrounded.
        EXPECT_EQ(plugin_->GetParameter(instance, index).value_or(-1), c.value);
        if (c.shown) {
            EXPECT_EQ(plugin_->ParameterDisplay(instance, index).value_or("?"), c.shown);
        }
    }
    // A value that would poison every shader is refused and the old one kept.
    const int bands = IndexOf("Bands");
    // This relies on the loop above having stored 17.5 in Bands; NaN and infinity must both fail
    // and leave that value in place.
    EXPECT_EQ(plugin_->SetParameter(instance, bands, std::nanf("")), ffgl::kFail);
    EXPECT_EQ(plugin_->SetParameter(instance, bands, INFINITY), ffgl::kFail);
    EXPECT_EQ(plugin_->GetParameter(instance, bands).value_or(-1), 17.5f);
    Deinstantiate(instance);
}

TEST_F(ParametersTest, InstancesKeepTheirOwnValues) {
    void* a = Instantiate(64, 36);
    void* b = Instantiate(64, 36);
    ASSERT_TRUE(a && b);
    const int flow = IndexOf("Flow");
    EXPECT_EQ(plugin_->SetParameter(a, flow, 2.0f), ffgl::kSuccess);
    EXPECT_EQ(plugin_->GetParameter(a, flow).value_or(-1), 2.0f);
    // Instance b still holds the default 0.3 while a holds 2.0.
    EXPECT_FLOAT_EQ(plugin_->GetParameter(b, flow).value_or(-1), 0.3f);
    Deinstantiate(a);
    Deinstantiate(b);
}
