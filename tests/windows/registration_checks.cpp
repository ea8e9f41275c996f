// Registration as a Windows host reads it through the DLL's two exports.
#include <cstring>

#include "cases.h"
#include "headless/release_version.h"
#include "host_session.h"
#include "nacrel_version.h"

namespace wintest {
namespace {

int g_logCalls = 0;
void FFGL_CALL CountingLog(char*) { ++g_logCalls; }

void ExportsAndLogCallback() {
    HostSession s;
    WREQUIRE(s.Ok());
    WREQUIRE(s.Plugin().HasSetLogCallback());
    g_logCalls = 0;
    WCHECK(s.Plugin().SetLogCallback(&CountingLog));
    // The callback is stored, never called, even across a whole frame.
    headless::InputTexture input;
    WREQUIRE(s.MakeInput(input, 32, 24));
    headless::HostFramebuffer target;
    WREQUIRE(target.Create(32, 24));
    void* instance = s.Instantiate(32, 24);
    WREQUIRE(instance != nullptr);
    s.Process(instance, input, target);
    s.Deinstantiate(instance);
    WCHECK_EQ(g_logCalls, 0);
    WCHECK(s.Plugin().SetLogCallback(nullptr));
}

void InfoRecordNamesTheEffect() {
    HostSession s;
    WREQUIRE(s.Ok());
    auto info = s.Plugin().Info();
    WREQUIRE(info.has_value());
    WCHECK_EQ(info->APIMajorVersion, 2u);
    WCHECK_EQ(info->APIMinorVersion, 1u);
    WCHECK_EQ(headless::PluginIdString(*info), std::string("ZQ3K"));
    WCHECK_MSG(std::memcmp(info->PluginName, "Orvo Nacrel\0\0\0\0\0", 16) == 0, "name padded with nul");
    WCHECK_EQ(info->PluginType, static_cast<uint32_t>(ffgl::kTypeEffect));

    auto ext = s.Plugin().ExtendedInfo();
    WREQUIRE(ext.has_value());
    WCHECK_EQ(ext->PluginMajorVersion, 1u);
    WCHECK_EQ(ext->PluginMinorVersion, 0u);
    WREQUIRE(ext->Description != nullptr && ext->About != nullptr);
    WCHECK_EQ(std::string(ext->Description), std::string());
    WCHECK_EQ(std::string(ext->About), std::string());
    WCHECK_EQ(ext->FreeFrameExtendedDataSize, 0u);
    WCHECK(ext->FreeFrameExtendedDataBlock == nullptr);
}

void CapabilitiesAnswerOneInputAndHostTime() {
    HostSession s;
    WREQUIRE(s.Ok());
    const struct {
        uint32_t capability;
        uint32_t answer;
    } cases[] = {
        {ffgl::kCapSetTime, 1}, {ffgl::kCapMinInputFrames, 1}, {ffgl::kCapMaxInputFrames, 1},
        {ffgl::kCapTopLeftTextureOrientation, 0}, {0, 0}, {3, 0}, {12345, 0},
    };
    for (const auto& c : cases) {
        WCHECK_EQ_MSG(s.Plugin().Capability(c.capability), c.answer, "capability " + std::to_string(c.capability));
    }
}

void InitialiseAndDeinitialiseCanRepeat() {
    HostSession s;
    WREQUIRE(s.Ok());
    for (int i = 0; i < 3; ++i) {
        WCHECK_EQ(s.Plugin().Initialise(), ffgl::kSuccess);
        WCHECK_EQ(s.Plugin().NumParameters().value_or(0), 26u);
        WCHECK_EQ(s.Plugin().Deinitialise(), ffgl::kSuccess);
    }
    // A global query without initialise builds the description on its own.
    WCHECK_EQ(s.Plugin().NumParameters().value_or(0), 26u);
}

// The DLL's version resource carries the release number of VERSION, and its
// major.minor is the record's version: what Explorer shows matches the host.
void ReleaseNumberMatchesTheRecord() {
    HostSession s;
    WREQUIRE(s.Ok());
    const auto release = headless::ReleaseVersion(PluginPath());
    WREQUIRE(release.has_value());
    WCHECK_EQ(*release, std::string(NACREL_VERSION_STRING));
    auto ext = s.Plugin().ExtendedInfo();
    WREQUIRE(ext.has_value());
    const std::string record =
        std::to_string(ext->PluginMajorVersion) + "." + std::to_string(ext->PluginMinorVersion) + ".";
    WCHECK_EQ(release->substr(0, record.size()), record);
}

}  // namespace

void AddRegistrationCases(Suite& suite) {
    suite.Add("registration.exports_and_log_callback", ExportsAndLogCallback);
    suite.Add("registration.info_records", InfoRecordNamesTheEffect);
    suite.Add("registration.capabilities", CapabilitiesAnswerOneInputAndHostTime);
    suite.Add("registration.initialise_repeats", InitialiseAndDeinitialiseCanRepeat);
    suite.Add("registration.release_number", ReleaseNumberMatchesTheRecord);
}

}  // namespace wintest
