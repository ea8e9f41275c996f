// Debris as a host sees it: the performer waving its arms throws off pieces.
#include "look_fixture.h"

using DebrisLookTest = LookTest;

TEST_F(DebrisLookTest, AMovingPerformerThrowsOffVisiblePieces) {
    // Host times 7..8 s: the performer raises and waves both arms.
    const std::vector<std::pair<const char*, float>> on = {{"Material", 1}, {"Debris", 1}};
    const Picture with = Render(on, 7.0, 30, headless::FigureBackground::kTransparent, true);
    const Picture without = Render({{"Material", 1}, {"Debris", 0}}, 7.0, 30,
                                   headless::FigureBackground::kTransparent, true);
    ASSERT_EQ(with.Count(), without.Count());
    // Pieces fly off the body: coverage appears where the effect alone leaves none.
    size_t pieces = 0;
    size_t changed = 0;
    for (size_t i = 0; i < with.Count(); ++i) {
        pieces += without.Alpha(i) == 0 && with.Alpha(i) > 24;
        for (int c = 0; c < 4; ++c) changed += std::abs(int(with.px[i * 4 + c]) - int(without.px[i * 4 + c])) > 8;
    }
    EXPECT_GT(pieces, 5u) << "pieces outside the body";
    EXPECT_GT(changed, 40u) << "a visibly different picture";
    for (size_t i = 0; i < with.Count(); ++i) {
        ASSERT_LE(std::max({with.px[i * 4], with.px[i * 4 + 1], with.px[i * 4 + 2]}), with.Alpha(i)) << "pixel " << i;
    }
}
