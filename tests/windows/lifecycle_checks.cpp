// Instantiate, process and de-instantiate under the context-state contract,
// with every GL object the plug-in made released again, in one context and in
// two (the shared target pool and the shared programs are keyed by the WGL
// context).
#include "cases.h"
#include "headless/object_count.h"
#include "host_session.h"
#include "pixels.h"

namespace wintest {
namespace {

// A frame of the keyed performer drawn as metal: some of it covered, the
// surroundings left clear, and valid premultiplied colour everywhere.
void CheckFigureFrame(const std::vector<uint8_t>& px, const char* what) {
    // Too little coverage means the figure was lost, and too much means the surroundings were
    // drawn over.
    const double covered = CoveredFraction(px);
    WCHECK_MSG(covered > 0.05, std::string(what) + ": covered " + Show(covered));
    WCHECK_MSG(covered < 0.8, std::string(what) + ": covered " + Show(covered));
    WCHECK_EQ_MSG(InvalidPremultiplied(px), size_t{0}, what);
}

void ContractHoldsAndNothingIsLeftBehind() {
    HostSession s;
    WREQUIRE(s.Ok());
    headless::Plugin& p = s.Plugin();
    // Taken before the host's own objects exist, so the final count also shows that the input and
    // target went away.
    const headless::GlObjectCounts before = headless::CountGlObjects();
    {
        headless::InputTexture input;
        WREQUIRE(s.MakeInput(input, 96, 54));
        headless::HostFramebuffer target;
        WREQUIRE(target.Create(96, 54));
        // The baseline once the host's objects exist. Comparing with it after de-instantiation
        // isolates the plug-in's own objects.
        const headless::GlObjectCounts withHostObjects = headless::CountGlObjects();

        void* instance = s.Instantiate(96, 54);
        WREQUIRE(instance != nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            // Times step by a thirtieth of a second (0, 0.033, 0.067), and the beat position steps
            // by 0.1 at 120 BPM.
            WCHECK_EQ(p.SetTime(instance, frame / 30.0), ffgl::kSuccess);
            WCHECK_EQ(p.SetBeatInfo(instance, 120.0f, frame * 0.1f), ffgl::kSuccess);
            s.Process(instance, input, target);
        }
        CheckFigureFrame(target.ReadRgba(), "after three frames");
        s.Deinstantiate(instance);
        const headless::GlObjectCounts after = headless::CountGlObjects();
        WCHECK_MSG(after == withHostObjects, headless::DescribeObjectChange(withHostObjects, after));
    }
    // The block has closed, so the host's input and target are gone and the count must match the
    // one taken before them.
    const headless::GlObjectCounts end = headless::CountGlObjects();
    WCHECK_MSG(end == before, headless::DescribeObjectChange(before, end));
}

void TwoInstancesSideBySide() {
    HostSession s;
    WREQUIRE(s.Ok());
    headless::InputTexture input;
    WREQUIRE(s.MakeInput(input, 64, 48));
    headless::HostFramebuffer targetA, targetB;
    WREQUIRE(targetA.Create(64, 48) && targetB.Create(64, 48));
    // Counted after the host's textures exist, so only the plug-in's objects can change the total.
    const headless::GlObjectCounts before = headless::CountGlObjects();

    void* a = s.Instantiate(64, 48);
    void* b = s.Instantiate(64, 48);
    WREQUIRE(a != nullptr && b != nullptr);
    WCHECK(a != b);
    for (int frame = 0; frame < 2; ++frame) {
        s.Process(a, input, targetA);
        s.Process(b, input, targetB);
    }
    CheckFigureFrame(targetA.ReadRgba(), "instance A");
    CheckFigureFrame(targetB.ReadRgba(), "instance B");
    // Releasing one leaves the other working, its shared programs intact.
    s.Deinstantiate(a);
    // Cleared so that only the frame drawn after A's release is judged, not B's earlier output.
    targetB.Clear(0, 0, 0, 0);
    s.Process(b, input, targetB);
    CheckFigureFrame(targetB.ReadRgba(), "instance B after A went");
    s.Deinstantiate(b);
    const headless::GlObjectCounts after = headless::CountGlObjects();
    WCHECK_MSG(after == before, headless::DescribeObjectChange(before, after));
}

void ViewportWithAnOriginIsDrawnAndRestored() {
    HostSession s;
    WREQUIRE(s.Ok());
    headless::InputTexture input;
    WREQUIRE(s.MakeInput(input, 64, 48));
    headless::HostFramebuffer target;
    WREQUIRE(target.Create(100, 80));
    target.Clear(0, 0, 1, 1);  // opaque blue outside the viewport must survive
    void* instance = s.Instantiate(64, 48);
    WREQUIRE(instance != nullptr);
    // A 64x48 viewport placed at (20, 16) inside the 100x80 target leaves a strip to its left and
    // a strip below it.
    const headless::CallReport r = headless::ProcessChecked(s.Plugin(), instance, {&input}, target, {20, 16, 64, 48});
    WCHECK_MSG(r.Ok(), r.Describe("process"));
    const std::vector<uint8_t> px = target.ReadRgba();
    // Bytes 0 to 3 are the bottom-left pixel; byte 2 is its blue and byte 3 its alpha. Pixel (0,
    // 0) lies outside x 20..83 and y 16..63.
    WCHECK_EQ_MSG(px[2], 255, "bottom-left corner, outside the viewport, stays blue");
    WCHECK_EQ(px[3], 255);
    s.Deinstantiate(instance);
}

void InstancesInTwoContexts() {
    HostSession s;
    WREQUIRE(s.Ok());
    std::string error;
    std::unique_ptr<WglContext> second = WglContext::Create(&error);
    WREQUIRE_MSG(second != nullptr, error);
    WCHECK(second->Handle() != s.Context().Handle());

    headless::InputTexture inputA, inputB;
    headless::HostFramebuffer targetA, targetB;
    WREQUIRE(s.MakeInput(inputA, 64, 48) && targetA.Create(64, 48));
    // Instance a is made while the session's first context is still current, so it belongs to that
    // context.
    const headless::GlObjectCounts beforeA = headless::CountGlObjects();
    void* a = s.Instantiate(64, 48);

    // From here the second context is current, and inputB, targetB and instance b are made inside
    // it.
    WREQUIRE_MSG(second->MakeCurrent(&error), error);
    WREQUIRE(s.MakeInput(inputB, 64, 48) && targetB.Create(64, 48));
    const headless::GlObjectCounts beforeB = headless::CountGlObjects();
    void* b = s.Instantiate(64, 48);
    WREQUIRE(a != nullptr && b != nullptr);

    // Frames alternate between the contexts, as a host with two outputs does.
    for (int frame = 0; frame < 2; ++frame) {
        // Each frame makes its instance's context current first, since a and b were made in
        // different contexts.
        WREQUIRE(s.Context().MakeCurrent());
        s.Process(a, inputA, targetA);
        WREQUIRE(second->MakeCurrent());
        s.Process(b, inputB, targetB);
    }
    CheckFigureFrame(targetB.ReadRgba(), "instance in the second context");
    s.Deinstantiate(b);
    const headless::GlObjectCounts afterB = headless::CountGlObjects();
    WCHECK_MSG(afterB == beforeB, "second context: " + headless::DescribeObjectChange(beforeB, afterB));
    // Destroyed while the second context is still current, before the switch back.
    inputB.Destroy();  // the host's own objects go with their context
    targetB.Destroy();

    WREQUIRE(s.Context().MakeCurrent());
    // Cleared so the check judges only the frame drawn after the other context's instance was
    // released.
    targetA.Clear(0, 0, 0, 0);
    s.Process(a, inputA, targetA);
    CheckFigureFrame(targetA.ReadRgba(), "instance in the first context, after the other went");
    s.Deinstantiate(a);
    const headless::GlObjectCounts afterA = headless::CountGlObjects();
    WCHECK_MSG(afterA == beforeA, "first context: " + headless::DescribeObjectChange(beforeA, afterA));
}

}  // namespace

// Cases run in this order, and the filter "lifecycle" selects all four.
void AddLifecycleCases(Suite& suite) {
    suite.Add("lifecycle.contract_and_objects", ContractHoldsAndNothingIsLeftBehind);
    suite.Add("lifecycle.two_instances", TwoInstancesSideBySide);
    suite.Add("lifecycle.viewport_origin", ViewportWithAnOriginIsDrawnAndRestored);
    suite.Add("lifecycle.two_contexts", InstancesInTwoContexts);
}

}  // namespace wintest
