// The frame path allocates nothing: once an instance has rendered a few frames,
// a process call makes no heap allocation in the plug-in's own code (the GL
// driver's are its own business). Counted by alloc_count, linked into this
// executable alone, which puts each allocation down to the module that asked.
#include "alloc_probe.h"
#include "headless/alloc_count.h"
#include "host_fixture.h"

namespace {

constexpr int kW = 80;
constexpr int kH = 60;

}  // namespace

// The counter itself, watching a module that allocates in every way there is,
// on the counting thread and on a thread of its own.
TEST(AllocationCounter, CountsEveryWayToAllocate) {
    ASSERT_TRUE(headless::alloc::Watch(reinterpret_cast<const void*>(&AllocProbeAllocate)));
    for (int way = 0; way < kAllocProbeWays; ++way) {
        headless::alloc::Begin();
        AllocProbeAllocate(way);
        EXPECT_EQ(headless::alloc::End(), 1) << AllocProbeName(way);
    }
    AllocProbeStartWorker();
    headless::alloc::Begin();
    AllocProbeAllocateOnWorker();
    EXPECT_EQ(headless::alloc::End(), 1) << "malloc on the module's own thread";
    AllocProbeStopWorker();
}

class AllocationTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_TRUE(headless::alloc::Watch(plugin_->EntryAddress()));
    }
};

TEST_F(AllocationTest, InstantiatingIsCountedAsThePlugInsOwn) {
    // The counter finds the plug-in's allocations at all: making an instance has some.
    headless::alloc::Begin();
    void* instance = Instantiate(kW, kH);
    const long made = headless::alloc::End();
    ASSERT_NE(instance, nullptr);
    EXPECT_GT(made, 0);
    Deinstantiate(instance);
}

TEST_F(AllocationTest, SteadyStateFramesAllocateNothing) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
    } cases[] = {
        {"defaults", {}},
        {"motion reveal, rim and volume", {{"Motion_Mode", 1}, {"Rim_3D", 1}, {"Volume_3D", 1}, {"Preset", 2}}},
        {"debris at its most", {{"Material", 1}, {"Debris", 1}}},
        {"half render scale", {{"Render_Scale", 3}, {"Material", 9}, {"Debris", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headless::InputTexture input;
        ASSERT_TRUE(input.Create(kW, kH, 0, 0));
        headless::HostFramebuffer target;
        ASSERT_TRUE(target.Create(kW, kH));
        void* instance = Instantiate(kW, kH);
        ASSERT_NE(instance, nullptr);
        for (const auto& s : c.settings) {
            const int index = IndexOf(s.first);
            ASSERT_GE(index, 0) << s.first;
            ASSERT_EQ(plugin_->SetParameter(instance, static_cast<uint32_t>(index), s.second), ffgl::kSuccess);
        }
        // The performer waving its arms keeps the fields and the debris busy.
        constexpr int kWarmup = 4, kCounted = 4;
        for (int f = 0; f < kWarmup + kCounted; ++f) {
            const double time = 7.0 + f / 30.0;
            ASSERT_TRUE(input.Upload(headless::SyntheticPerformer(kW, kH, time)));
            plugin_->SetTime(instance, time);
            target.Clear(0, 0, 0, 0);
            const bool counted = f >= kWarmup;
            if (counted) headless::alloc::Begin();
            const headless::CallReport r = headless::ProcessChecked(*plugin_, instance, {&input}, target, {0, 0, kW, kH});
            const long allocations = counted ? headless::alloc::End() : 0;
            EXPECT_TRUE(r.Ok()) << r.Describe("process");
            EXPECT_EQ(allocations, 0) << "frame " << f;
        }
        Deinstantiate(instance);
    }
}
