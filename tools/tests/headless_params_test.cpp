// The parameter table a host builds: read from a plug-in through the FFGL
// codes (against the fake plug-in), and the rules that turn "Name=Value" into
// the index and float of code 8 (against a Nacrel-shaped table, no GL).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_plugin_test.h"
#include "headless/checked_calls.h"
#include "headless/param_query.h"
#include "headless/param_table.h"
#include "param_fixture.h"

namespace {

using headless::OutOfRange;
using headless::ParamInfo;
using headless::ParamSetting;

// Each text goes through ResolveSetting under kRefuse against the fixture table. A name matches
// whatever its case and whether it uses spaces or underscores, by name or display name, and spaces
// around the text are trimmed. An option takes an item label or an item's number: "Render
// Scale=75%" gives value 2, so "75%" matched an item label. A sign is not accepted, as "+1" and
// "-1" show. A text parameter cannot be set.
TEST(HeadlessParams, SettingsResolveByNameDisplayNameLabelOrIndex) {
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
        {"Palette=+1", false, 0, 0, "has no item '+1'"},
        {"Palette=Purple", false, 0, 0, "5 \"Cobalt\""},
        {"Palette=", false, 0, 0, "has no item ''"},
        {"Exposure=0.2", true, 13, 0.2f, ""},
        {"Exposure=1.5", true, 13, 1.5f, ""},
        {"Exposure=0.19", false, 0, 0, "outside its range 0.2 to 1.5"},
        {"Bands=0.5", false, 0, 0, "outside its range 1 to 30"},
        {"Bands=31", false, 0, 0, "outside its range 1 to 30"},
        {"Bands=lots", false, 0, 0, "takes a number from 1 to 30"},
        {"Bands=nan", false, 0, 0, "takes a number"},
        {"Bands=1e999", false, 0, 0, "takes a number"},
        {"Freeze=maybe", false, 0, 0, "on, off"},
        {"Freeze=0.5", false, 0, 0, "on, off"},
        {"Caption=hello", false, 0, 0, "cannot be set from the command line"},
        {"Caption=1", false, 0, 0, "cannot be set from the command line"},
        {"Speed=2", false, 0, 0, "no parameter named 'Speed' (parameters: Preset, Palette, Bands, Rim_3D"},
        {"=2", false, 0, 0, "NAME=VALUE"},
        {"Bands", false, 0, 0, "NAME=VALUE"},
    };
    // The table's index field is not its position: "Rim 3D" is params[3] but has index 10.
    const auto params = param_fixture::NacrelLikeParams();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParamSetting s;
        std::string error;
        const bool ok = headless::ResolveSetting(params, c.text, OutOfRange::kRefuse, &s, &error);
        // The ASSERT stops at the first text that goes the wrong way, and SCOPED_TRACE names that
        // text.
        ASSERT_EQ(ok, c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(s.index, c.index);
            EXPECT_FLOAT_EQ(s.value, c.value);
            // A setting accepted under kRefuse never carries a warning.
            EXPECT_EQ(s.warning, "");
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            // Every error must fit on one line, even the ones that list the items or parameters.
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        }
    }
}

// Besides index and value, ResolveSetting fills in name, the parameter's underscored name, and
// shown. For an option given by number, shown is the item label; words like YES or false become on
// or off; and a number is written plainly, so ".50" becomes "0.5".
TEST(HeadlessParams, SettingsSayWhatTheUserMeant) {
    const struct {
        const char* text;
        const char* name;
        const char* shown;
    } cases[] = {
        {"palette=oil_slick", "Palette", "Oil Slick"},
        {"Preset=2", "Preset", "Mercury"},
        {"Freeze=YES", "Freeze", "on"},
        {"Freeze=false", "Freeze", "off"},
        {"Rim 3D=.50", "Rim_3D", "0.5"},
    };
    const auto params = param_fixture::NacrelLikeParams();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParamSetting s;
        std::string error;
        ASSERT_TRUE(headless::ResolveSetting(params, c.text, OutOfRange::kRefuse, &s, &error)) << error;
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.shown, c.shown);
    }
}

// A test host sends stray numbers on purpose and is told so; what cannot be
// a number for the parameter at all is still refused.
TEST(HeadlessParams, SendingStrayNumbersWarnsInsteadOfRefusing) {
    // Under kSend, "Bands=99" and "Freeze=0.5" pass with a warning where kRefuse refused them. An
    // unknown item, a non-number, a word that is not a boolean and a text parameter are refused
    // all the same.
    const struct {
        const char* text;
        bool ok;
        float value;
        const char* message;  // part of the warning, or of the error when refused
    } cases[] = {
        {"Bands=99", true, 99, "Bands=99 is outside its range 1 to 30"},
        {"Bands=-1", true, -1, "outside its range"},
        {"Freeze=0.5", true, 0.5f, "Freeze is a boolean: '0.5' is not one of on, off"},
        {"Bands=12", true, 12, ""},
        {"Freeze=on", true, 1, ""},
        {"Palette=6", false, 0, "has no item '6'"},
        {"Bands=lots", false, 0, "takes a number"},
        {"Freeze=maybe", false, 0, "on, off"},
        {"Caption=1", false, 0, "cannot be set"},
    };
    const auto params = param_fixture::NacrelLikeParams();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParamSetting s;
        std::string error;
        const bool ok = headless::ResolveSetting(params, c.text, OutOfRange::kSend, &s, &error);
        ASSERT_EQ(ok, c.ok) << error;
        // The warning on success and the error on failure are checked by the same code.
        const std::string& said = c.ok ? s.warning : error;
        if (c.ok) {
            EXPECT_FLOAT_EQ(s.value, c.value);
        }
        // An empty message means nothing may be said at all: an in-range value gives no warning.
        if (*c.message == '\0') {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
        }
    }
}

// Without an instance there are no display names: lookups fall back to the
// name, and an empty key matches nothing.
TEST(HeadlessParams, TablesWithoutDisplayNamesStillFindByName) {
    std::vector<ParamInfo> params = param_fixture::NacrelLikeParams();
    // Clearing every display name gives the table a lookup would see when it was read without an
    // instance.
    for (ParamInfo& p : params) p.displayName.clear();
    // An empty key must not match any of the display names that are now empty.
    EXPECT_EQ(headless::FindParam(params, ""), nullptr);
    // "rim 3d" reaches "Rim_3D" through its name alone: case is ignored and a space matches an
    // underscore.
    ASSERT_NE(headless::FindParam(params, "rim 3d"), nullptr);
    EXPECT_EQ(headless::FindParam(params, "rim 3d")->index, 10u);
    // Title falls back to the name when the display name is empty, and is the display name when
    // one is present.
    EXPECT_EQ(params[3].Title(), "Rim_3D");
    EXPECT_EQ(param_fixture::NacrelLikeParams()[3].Title(), "Rim 3D");
}

TEST(HeadlessParams, KindsInCommandLineWords) {
    const auto params = param_fixture::NacrelLikeParams();
    std::vector<std::string> kinds;
    for (const ParamInfo& p : params) kinds.push_back(headless::KindName(p));
    // There is one word per table entry, in table order, and standard parameters read as "range".
    EXPECT_EQ(kinds, (std::vector<std::string>{"option", "option", "range", "range", "option", "boolean", "text", "range"}));
}

// The fixture supplies plugin_, the loaded fake plug-in.
class HeadlessParamQuery : public FakePluginTest {};

TEST_F(HeadlessParamQuery, DescribesEveryParameterOfThePlugin) {
    // The instance is made through the checked call with a 16 by 12 viewport. Ok() covers both the
    // result and the state checks.
    const auto report = headless::InstantiateChecked(*plugin_, {0, 0, 16, 12});
    ASSERT_TRUE(report.Ok()) << report.Describe();
    std::vector<ParamInfo> params;
    std::string error;
    // With a live instance and kRequired, display names are read from that instance.
    ASSERT_TRUE(headless::DescribeParameters(*plugin_, report.instance, headless::DisplayNames::kRequired, &params,
                                             &error))
        << error;
    // The fake declares two parameters, Level and Fault_Mode.
    ASSERT_EQ(params.size(), 2u);

    const ParamInfo& level = params[0];
    EXPECT_EQ(level.index, 0u);
    EXPECT_EQ(level.name, "Level");
    EXPECT_EQ(level.displayName, "Level");
    EXPECT_EQ(level.type, ffgl::kParamStandard);
    EXPECT_TRUE(level.hasRange);
    EXPECT_FLOAT_EQ(level.min, 0);
    EXPECT_FLOAT_EQ(level.max, 1);
    EXPECT_FLOAT_EQ(level.defaultValue, 0.5f);
    EXPECT_EQ(level.group, "Test");

    const ParamInfo& fault = params[1];
    EXPECT_EQ(fault.name, "Fault_Mode");
    EXPECT_EQ(fault.displayName, "Fault Mode");
    EXPECT_EQ(fault.type, ffgl::kParamOption);
    EXPECT_FALSE(fault.hasRange);  // options are their items, not a range
    ASSERT_EQ(fault.items.size(), 4u);
    // Item labels come from the element names, and item values from the element values.
    EXPECT_EQ(fault.items[1].label, "Leave_Texture");
    EXPECT_FLOAT_EQ(fault.items[2].value, 2);

    // The table is what --set resolves against.
    ParamSetting s;
    // This resolves through the display name "Fault Mode" and the item label "Leave_Viewport",
    // matched in lower case with a space.
    ASSERT_TRUE(headless::ResolveSetting(params, "fault mode=leave viewport", OutOfRange::kRefuse, &s, &error)) << error;
    EXPECT_EQ(s.index, 1u);
    EXPECT_FLOAT_EQ(s.value, 2);

    // The instance is released through the checked call so that its state checks run too.
    EXPECT_TRUE(headless::DeinstantiateChecked(*plugin_, report.instance).Ok());
}

TEST_F(HeadlessParamQuery, LeavesDisplayNamesEmptyWithoutAnInstance) {
    std::vector<ParamInfo> params;
    std::string error;
    // With no instance, kRequired still succeeds: display names are simply left empty.
    ASSERT_TRUE(headless::DescribeParameters(*plugin_, nullptr, headless::DisplayNames::kRequired, &params, &error))
        << error;
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[1].displayName, "");
    EXPECT_EQ(params[1].Title(), "Fault_Mode");
    // Option items do not need an instance; all four are still read.
    EXPECT_EQ(params[1].items.size(), 4u);
}

}  // namespace
