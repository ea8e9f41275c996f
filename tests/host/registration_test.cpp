/*
 * Checks what the loaded plug-in reports to a host: the identity record, the extended record, the
 * release number stamped in the library file, the answers to capability queries, and repeated
 * initialise and deinitialise cycles. Every test runs against the `plugin_` that the `HostTest`
 * fixture provides.
 */
#include <cstring>

#include "headless/release_version.h"
#include "host_fixture.h"
#include "nacrel_version.h"

using RegistrationTest = HostTest;

TEST_F(RegistrationTest, InfoRecordNamesTheEffect) {
    auto info = plugin_->Info();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    EXPECT_EQ(headless::PluginIdString(*info), "ZQ3K");
    // The literal holds 11 name characters and 5 explicit nuls, so the 16 compared bytes cover the
    // whole name field, padding included.
    EXPECT_EQ(0, std::memcmp(info->PluginName, "Orvo Nacrel\0\0\0\0\0", 16)) << "name padded with nul";
    EXPECT_EQ(info->PluginType, static_cast<uint32_t>(ffgl::kTypeEffect));
}

TEST_F(RegistrationTest, ExtendedInfoIsVersionOneWithEmptyTexts) {
    auto ext = plugin_->ExtendedInfo();
    ASSERT_TRUE(ext.has_value());
    EXPECT_EQ(ext->PluginMajorVersion, 1u);
    EXPECT_EQ(ext->PluginMinorVersion, 0u);
    ASSERT_NE(ext->Description, nullptr);
    ASSERT_NE(ext->About, nullptr);
    EXPECT_STREQ(ext->Description, "");
    EXPECT_STREQ(ext->About, "");
    EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
}

// The release number of VERSION is stamped into the library, and its major.minor
// is the record's version: the package's file name, ffgl-host list and the host
// all tell the same release.
TEST_F(RegistrationTest, LibraryCarriesTheReleaseNumberOfTheRecord) {
    const auto release = headless::ReleaseVersion(NACREL_PLUGIN_PATH);
    ASSERT_TRUE(release.has_value()) << "no package-metadata note in " << NACREL_PLUGIN_PATH;
    EXPECT_EQ(*release, NACREL_VERSION_STRING);
    auto ext = plugin_->ExtendedInfo();
    ASSERT_TRUE(ext.has_value());
    // With major 1 and minor 0 the prefix is "1.0.", so "1.0.3" matches; the trailing dot stops a
    // release such as "1.05" from matching "1.0".
    const std::string record = std::to_string(ext->PluginMajorVersion) + "." + std::to_string(ext->PluginMinorVersion) + ".";
    EXPECT_EQ(release->substr(0, record.size()), record);
}

TEST_F(RegistrationTest, CapabilitiesAnswerOneInputAndHostTime) {
    const struct {
        uint32_t capability;
        uint32_t answer;
    } cases[] = {
        {ffgl::kCapSetTime, 1}, {ffgl::kCapMinInputFrames, 1}, {ffgl::kCapMaxInputFrames, 1},
        {ffgl::kCapTopLeftTextureOrientation, 0}, {0, 0}, {1, 0}, {3, 0}, {12345, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plugin_->Capability(c.capability), c.answer) << "capability " << c.capability;
    }
}

TEST_F(RegistrationTest, InitialiseAndDeinitialiseCanRepeat) {
    // Three rounds show that deinitialise leaves the plug-in able to initialise again with the
    // same 26 parameters.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plugin_->Initialise(), ffgl::kSuccess);
        // `value_or(0)` makes a missing count fail the comparison instead of dereferencing an
        // empty optional.
        EXPECT_EQ(plugin_->NumParameters().value_or(0), 26u);
        EXPECT_EQ(plugin_->Deinitialise(), ffgl::kSuccess);
    }
    // A global query without initialise builds the description on its own.
    EXPECT_EQ(plugin_->NumParameters().value_or(0), 26u);
}
