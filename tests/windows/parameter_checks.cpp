// The 26 host-visible parameters: names, types, defaults, ranges, option items,
// display names and values, as a Windows host reads them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cases.h"
#include "host_session.h"
#include "tests/support/nacrel_parameters.h"

namespace wintest {
namespace {

using nacreltest::Expected;
using nacreltest::NacrelParameters;

// Floats that went through the FFMixed bits unchanged compare exactly.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(b)); }

// Compares each global, instance-free query with the expected table; a count mismatch ends the
// case, because later indices would no longer line up.
void GlobalDescriptionMatchesTheTable() {
    HostSession s;
    WREQUIRE(s.Ok());
    headless::Plugin& p = s.Plugin();
    const auto& expected = NacrelParameters();
    // A failed count query becomes 0 and so fails the requirement.
    WREQUIRE(p.NumParameters().value_or(0) == expected.size());
    for (uint32_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const std::string at = std::string("parameter ") + std::to_string(i) + " " + e.name;
        // value_or fills in "?", 999 or -1 when a query fails, so a failed query fails the check.
        WCHECK_EQ_MSG(p.ParameterName(i).value_or("?"), std::string(e.name), at);
        WCHECK_EQ_MSG(p.ParameterType(i).value_or(999), e.type, at);
        WCHECK_MSG(Near(p.ParameterDefault(i).value_or(-1), e.def), at + " default");
        WCHECK_EQ_MSG(p.ParameterUsage(i).value_or(999), 0u, at);
        const auto range = p.ParameterRange(i);
        if (WCHECK_MSG(range.has_value(), at)) {
            WCHECK_MSG(Near(range->min, e.min) && Near(range->max, e.max),
                       at + " range " + Show(range->min) + ".." + Show(range->max));
        }
        // Option items must appear in table order with values 0, 1, 2, ...; a parameter without
        // items must report zero elements.
        WCHECK_EQ_MSG(p.NumParameterElements(i).value_or(999), e.items.size(), at);
        for (uint32_t k = 0; k < e.items.size(); ++k) {
            WCHECK_EQ_MSG(p.ParameterElementName(i, k).value_or("?"), std::string(e.items[k]), at);
            WCHECK_EQ_MSG(p.ParameterElementValue(i, k).value_or(-1), static_cast<float>(k), at);
        }
        // Visibility is asked with a null instance and must be 1 for every parameter.
        WCHECK_EQ_MSG(p.ParameterVisibility(nullptr, i), 1u, at);
    }
    // Index 26 is one past the last parameter and must give no name.
    WCHECK(!p.ParameterName(26).has_value());
}

// The instance is fresh, so every value read back must be the table default.
void InstanceShowsDisplayNamesDefaultsAndValueTexts() {
    HostSession s;
    WREQUIRE(s.Ok());
    headless::Plugin& p = s.Plugin();
    void* instance = s.Instantiate(64, 36);
    WREQUIRE(instance != nullptr);
    const auto& expected = NacrelParameters();
    for (uint32_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        WCHECK_EQ_MSG(p.ParameterDisplayName(instance, i).value_or("?"), std::string(e.display), e.name);
        WCHECK_MSG(Near(p.GetParameter(instance, i).value_or(-1), e.def), e.name);
        // For an option parameter the shown text is the item at the default, e.g. a default of 2.0
        // shows items[2].
        if (!e.items.empty()) {
            WCHECK_EQ_MSG(p.ParameterDisplay(instance, i).value_or("?"),
                          std::string(e.items[static_cast<size_t>(e.def)]), e.name);
        }
    }
    // A short buffer gets a truncated name and nothing past it.
    WCHECK_EQ(p.ParameterDisplayName(instance, 12, 6).value_or("?"), std::string("Motion"));
    s.Deinstantiate(instance);
}

void ValuesAreStoredUnchangedAndKeptPerInstance() {
    HostSession s;
    WREQUIRE(s.Ok());
    headless::Plugin& p = s.Plugin();
    void* a = s.Instantiate(64, 36);
    void* b = s.Instantiate(64, 36);
    WREQUIRE(a != nullptr && b != nullptr);
    // Each case names a parameter, a value to set, and the expected text, or nullptr where no text
    // is checked.
    const struct {
        const char* name;
        float value;
        const char* shown;
    } cases[] = {
        {"Material", 3.0f, "Solid"},
        {"Mask_Source", 2.0f, "Alpha (OrvoAlpha)"},  // not an item: shows the first
        {"Palette", 5.0f, "Cobalt"},
        {"Bands", 17.5f, nullptr},
        {"Inertia", 1.75f, nullptr},
    };
    for (const auto& c : cases) {
        const int index = s.IndexOf(c.name);
        if (!WCHECK_MSG(index >= 0, c.name)) continue;
        WCHECK_EQ_MSG(p.SetParameter(a, index, c.value), ffgl::kSuccess, c.name);
        // Exact equality, not Near, because a set value must come back bit for bit.
        WCHECK_EQ_MSG(p.GetParameter(a, index).value_or(-1), c.value, c.name);
        if (c.shown) WCHECK_EQ_MSG(p.ParameterDisplay(a, index).value_or("?"), std::string(c.shown), c.name);
    }
    // A value that would poison every shader is refused and the old one kept.
    const int bands = s.IndexOf("Bands");
    // NaN and infinity must be refused with kFail; the check after them relies on Bands still
    // holding 17.5 from the loop above.
    WCHECK_EQ(p.SetParameter(a, bands, std::nanf("")), ffgl::kFail);
    WCHECK_EQ(p.SetParameter(a, bands, INFINITY), ffgl::kFail);
    WCHECK_EQ(p.GetParameter(a, bands).value_or(-1), 17.5f);
    // The other instance kept its defaults.
    WCHECK_MSG(Near(p.GetParameter(b, bands).value_or(-1), 2.5f), "second instance's Bands");
    // Both instances are released, in creation order.
    s.Deinstantiate(a);
    s.Deinstantiate(b);
}

}  // namespace

void AddParameterCases(Suite& suite) {
    suite.Add("parameters.global_description", GlobalDescriptionMatchesTheTable);
    suite.Add("parameters.instance_names_and_texts", InstanceShowsDisplayNamesDefaultsAndValueTexts);
    suite.Add("parameters.values_per_instance", ValuesAreStoredUnchangedAndKeptPerInstance);
}

}  // namespace wintest
