// What the soak takes for growth: a rise that stays, not the driver's passing
// peaks or a render target that a resize let go and the next epoch made again.
#include <gtest/gtest.h>

#include "soak/soak_sample.h"

namespace {

constexpr long long kMiB = 1024 * 1024;

soak::Sample At(long frame, int textures, long long heapMiB) {
    soak::Sample s;
    s.frame = frame;
    s.objects.textures = textures;
    s.objects.framebuffers = textures;
    s.heapBytes = heapMiB * kMiB;
    return s;
}

// `count` samples `every` frames apart of a heap that leaks `kibPerFrame` on
// top of 50 MiB, every odd one with a passing peak of `peakMiB` on top.
std::vector<soak::Sample> Leaking(int count, long every, long long kibPerFrame, long long peakMiB = 0) {
    std::vector<soak::Sample> samples;
    for (int i = 1; i <= count; ++i) {
        soak::Sample s = At(i * every, 29, 50);
        s.heapBytes += i * every * kibPerFrame * 1024 + (i % 2 == 1 ? peakMiB * kMiB : 0);
        samples.push_back(s);
    }
    return samples;
}

TEST(SoakGrowth, OnlyARiseThatStaysCounts) {
    const struct {
        const char* what;
        std::vector<soak::Sample> samples;
        size_t faults;
    } cases[] = {
        {"steady", {At(1, 29, 50), At(2, 29, 51), At(3, 29, 50), At(4, 29, 52)}, 0},
        {"a passing peak of the driver's", {At(1, 29, 53), At(2, 29, 50), At(3, 29, 53), At(4, 29, 61), At(5, 29, 53)}, 0},
        {"a heap that rises and stays", {At(1, 29, 50), At(2, 29, 50), At(3, 29, 56), At(4, 29, 57)}, 1},
        {"a rise in the last sample", {At(1, 29, 50), At(2, 29, 50), At(3, 29, 50), At(4, 29, 60)}, 1},
        {"a target let go and made again", {At(1, 29, 50), At(2, 29, 50), At(3, 28, 50), At(4, 29, 50)}, 0},
        {"one texture more than ever before", {At(1, 29, 50), At(2, 28, 50), At(3, 29, 50), At(4, 30, 50)}, 1},
        {"growth during the warm-up", {At(1, 20, 30), At(2, 29, 50), At(3, 29, 50)}, 0},
        {"the steady level a little above a low warm-up", {At(1, 29, 53), At(2, 29, 50), At(3, 29, 53), At(4, 29, 53)}, 0},
        {"8 KiB a frame over the default 10,000 frames", Leaking(20, 500, 8), 1},
        {"20 KiB a frame over the short soak's 1,000", Leaking(5, 200, 20), 1},
        {"2 KiB a frame under passing peaks of 8 MiB", Leaking(20, 500, 2, 8), 1},
        {"no leak under passing peaks of 8 MiB", Leaking(20, 500, 0, 8), 0},
        {"every sample in the warm-up", {At(1, 29, 50), At(2, 29, 80)}, 1},
        {"no sample at all", {}, 1},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> faults = soak::GrowthFaults(c.samples, 2);
        EXPECT_EQ(faults.size(), c.faults) << c.what << (faults.empty() ? "" : ": " + faults[0]);
    }
}

// Which size came before a rest decides what the driver still holds at the
// sample: a healthy run alternates between two levels. The tour's highest
// sampling state is the floor of the warm-up's level, so a run that ends on the
// high one passes; a leak still fails.
TEST(SoakGrowth, TheTourSamplingStatesSetTheFloor) {
    const std::vector<soak::Sample> alternating = {At(200, 29, 57), At(400, 29, 52), At(600, 29, 57),
                                                   At(800, 29, 52), At(1000, 29, 57)};
    EXPECT_EQ(soak::GrowthFaults(alternating, 2).size(), 1u) << "the warm-up's two samples meet the low level only";
    EXPECT_TRUE(soak::GrowthFaults(alternating, 2, 57 * kMiB).empty());
    EXPECT_EQ(soak::GrowthFaults(Leaking(5, 200, 20), 2, 50 * kMiB).size(), 1u);
}

}  // namespace
