// What a careless host may send: a null or stale instance, null structs,
// indices past the list, unknown and retired codes, a frame without input. Each
// is refused with FF_FAIL and changes nothing.
#include <cmath>

#include "cases.h"
#include "host_session.h"

namespace wintest {
namespace {

// A null pointer sent where a call expects a struct, so each call receives no struct at all.
const ffgl::FFMixed kNoInput = ffgl::MixedPtr(nullptr);

// A call may report failure either as the kFail value or as a pointer that ffgl::IsFailPointer
// recognises, so codes answering in either form are judged by one test.
bool IsFail(ffgl::FFMixed r) { return r.UIntValue == ffgl::kFail || ffgl::IsFailPointer(r.PointerValue); }

void NullOrStaleInstanceIsRefused() {
    HostSession s;
    WREQUIRE(s.Ok());
    headless::Plugin& p = s.Plugin();
    const uint32_t instanceCodes[] = {7, 8, 9, 16, 17, 19, 20, 21, 22, 23, 37, 38, 39, 40, 46, 49, 51};
    // Two instances are made so that one is still live while the other has been released. The
    // released pointer is the stale case, and the live one is released only after the loop.
    void* live = s.Instantiate(32, 32);
    void* stale = s.Instantiate(32, 32);
    WREQUIRE(live != nullptr && stale != nullptr);
    s.Deinstantiate(stale);
    for (uint32_t code : instanceCodes) {
        // Each code is sent twice: with no instance, then with the released one.
        WCHECK_MSG(IsFail(p.Call(code, ffgl::MixedUInt(0), nullptr)), "code " + std::to_string(code) + ", null");
        WCHECK_MSG(IsFail(p.Call(code, ffgl::MixedUInt(0), stale)), "code " + std::to_string(code) + ", stale");
    }
    s.Deinstantiate(live);
}

void NullStructsAndIndicesPastTheListFail() {
    HostSession s;
    WREQUIRE(s.Ok());
    headless::Plugin& p = s.Plugin();
    void* instance = s.Instantiate(32, 32);
    WREQUIRE(instance != nullptr);
    const struct {
        uint32_t code;
        // Instance codes receive the live instance and the others receive null, so a null struct
        // is the only fault each call carries.
        bool instanceCall;
    } structCodes[] = {
        {8, true},   {17, true},  {20, true},  {23, true},  {37, true},  {38, true},
        {46, true},  {51, true},  {35, false}, {36, false}, {41, false}, {50, false}, {18, false},
    };
    for (const auto& c : structCodes) {
        WCHECK_MSG(IsFail(p.Call(c.code, kNoInput, c.instanceCall ? instance : nullptr)),
                   "code " + std::to_string(c.code) + " with a null struct");
    }
    // cases.h lists 26 parameters, numbered 0 to 25, so 26 is the first index past the list.
    const uint32_t past = 26;
    WCHECK(!p.ParameterName(past).has_value());
    WCHECK(!p.ParameterDefault(past).has_value());
    WCHECK(!p.ParameterType(past).has_value());
    WCHECK(!p.ParameterRange(past).has_value());
    // The top of the uint32 range is refused as well as the first index past the end.
    WCHECK(!p.ParameterRange(0xFFFFFFFFu).has_value());
    WCHECK(!p.NumParameterElements(past).has_value());
    // Preset's five items are numbered 0 to 4, and Liquid, being a range, has no item 0 at all.
    WCHECK_MSG(!p.ParameterElementName(0, 5).has_value(), "Preset has five items");
    WCHECK_MSG(!p.ParameterElementName(2, 0).has_value(), "Liquid is a range");
    WCHECK(!p.ParameterElementValue(past, 0).has_value());
    WCHECK_EQ(p.SetParameter(instance, past, 0.5f), ffgl::kFail);
    WCHECK(!p.GetParameter(instance, past).has_value());
    WCHECK(!p.ParameterDisplay(instance, past).has_value());
    WCHECK(!p.ParameterDisplayName(instance, past).has_value());
    // A NaN time is refused with kFail like any other bad input.
    WCHECK_EQ(p.SetTime(instance, std::nan("")), ffgl::kFail);
    s.Deinstantiate(instance);
}

void UnknownAndRetiredCodesFail() {
    HostSession s;
    WREQUIRE(s.Ok());
    // The list mixes retired codes with values far past any code, up to the largest uint32.
    for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 30u, 52u, 99u, 0xFFFFu, 0xFFFFFFFFu}) {
        WCHECK_MSG(IsFail(s.Plugin().Call(code, ffgl::MixedUInt(0), nullptr)), "code " + std::to_string(code));
    }
    // kGetThumbnail with a null struct and no instance must fail too.
    WCHECK(IsFail(s.Plugin().Call(ffgl::kGetThumbnail, kNoInput, nullptr)));
}

void FrameWithoutInputFailsAndLeavesTheFramebufferUntouched() {
    HostSession s;
    WREQUIRE(s.Ok());
    headless::HostFramebuffer target;
    WREQUIRE(target.Create(40, 30));
    // The target is cleared to a known colour and read back before the instance exists. Any write
    // by the plug-in then shows in the comparison at the end.
    target.Clear(0.2f, 0.4f, 0.6f, 1.0f);
    const std::vector<uint8_t> before = target.ReadRgba();
    void* instance = s.Instantiate(40, 30);
    WREQUIRE(instance != nullptr);

    headless::InputTexture zeroHandle;  // never created: handle 0
    // none is an empty input list, and zero holds one texture whose handle is 0.
    const std::vector<const headless::InputTexture*> none, zero{&zeroHandle};
    for (const auto* inputs : {&none, &zero}) {
        const headless::CallReport r = headless::ProcessChecked(s.Plugin(), instance, *inputs, target, {0, 0, 40, 30});
        WCHECK_EQ_MSG(r.result, ffgl::kFail, inputs->empty() ? "no input" : "input handle 0");
        // Even a refused call must leave the context state as it found it.
        WCHECK_MSG(r.violations.empty(), r.Describe("process without input"));
    }
    // An input list whose first entry is null.
    ffgl::FFGLTextureStruct* nullEntry[1] = {nullptr};
    // The list claims one input, but its only entry is null. It goes through the plain Process
    // call rather than ProcessChecked.
    ffgl::ProcessOpenGLStruct frame{1, nullEntry, target.Fbo()};
    WCHECK_EQ(s.Plugin().Process(instance, frame), ffgl::kFail);
    // Compared after all three refused frames, so a write in any of them fails this check.
    WCHECK_MSG(target.ReadRgba() == before, "the host's framebuffer was drawn into");
    s.Deinstantiate(instance);
}

}  // namespace

// Cases run in the order added here. Suite::Run matches these names by substring, so the filter
// "bad_input" selects all four.
void AddBadInputCases(Suite& suite) {
    suite.Add("bad_input.null_or_stale_instance", NullOrStaleInstanceIsRefused);
    suite.Add("bad_input.null_structs_and_indices", NullStructsAndIndicesPastTheListFail);
    suite.Add("bad_input.unknown_codes", UnknownAndRetiredCodesFail);
    suite.Add("bad_input.frame_without_input", FrameWithoutInputFailsAndLeavesTheFramebufferUntouched);
}

}  // namespace wintest
