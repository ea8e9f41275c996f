// The synthetic performer is the input the effect is shown and tested with:
// it has to move the way the mask, motion and inertia fields are meant to
// follow (across the stage, arms up, turning), stay in the frame, and give
// the same bytes for the same frame every time.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "headless/synthetic_figure.h"

namespace {

struct Silhouette {
    double centreX = 0;   // alpha-weighted, in pixels
    int top = -1;         // highest covered row (rows are bottom-up)
    double headLuma = 0;  // mean premultiplied luma of the top tenth of the body
    bool touchesEdge = false;
};

Silhouette Measure(const std::vector<uint8_t>& rgba, int w, int h) {
    Silhouette s;
    double sum = 0, sum_x = 0;
    int bottom = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = rgba[(size_t(y) * w + x) * 4 + 3];
            if (a == 0) continue;
            sum += a;
            sum_x += a * (x + 0.5);
            s.top = std::max(s.top, y);
            bottom = std::min(bottom, y);
            if (x == 0 || x == w - 1 || y == h - 1) s.touchesEdge = true;
        }
    s.centreX = sum > 0 ? sum_x / sum : -1;
    const int head_from = s.top - (s.top - bottom) / 10;
    double luma = 0;
    int n = 0;
    for (int y = head_from; y <= s.top; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            if (p[3] < 255) continue;
            luma += 0.3 * p[0] + 0.6 * p[1] + 0.1 * p[2];
            ++n;
        }
    s.headLuma = n > 0 ? luma / n : 0;
    return s;
}

TEST(SyntheticPerformer, IsDeterministicAndMovesEveryFrame) {
    for (const auto& size : {std::pair{96, 54}, std::pair{97, 61}, std::pair{40, 40}}) {
        const auto [w, h] = size;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        for (double t : {0.0, 2.0, 5.0, 11.0}) {
            const auto a = headless::SyntheticPerformer(w, h, t);
            ASSERT_EQ(a.size(), size_t(w) * h * 4);
            EXPECT_EQ(a, headless::SyntheticPerformer(w, h, t)) << "t=" << t;
            EXPECT_NE(a, headless::SyntheticPerformer(w, h, t + 1.0 / 30)) << "still at t=" << t;
            for (size_t i = 0; i < a.size(); i += 4)
                for (int c = 0; c < 3; ++c) ASSERT_LE(a[i + c], a[i + 3]) << "not premultiplied at t=" << t;
        }
    }
}

TEST(SyntheticPerformer, WalksAcrossRaisesItsArmsAndTurnsItsBack) {
    const int w = 160, h = 90;
    auto at = [&](double t) { return Measure(headless::SyntheticPerformer(w, h, t), w, h); };
    const Silhouette start = at(0.0), right = at(3.2), arms_up = at(7.4), left = at(12.0), back = at(12.8);

    EXPECT_NEAR(start.centreX, w / 2.0, w * 0.05);
    EXPECT_GT(right.centreX - start.centreX, w * 0.2) << "walks to the right";
    EXPECT_LT(left.centreX - start.centreX, -w * 0.2) << "and to the left";
    EXPECT_GT(arms_up.top - right.top, h / 10) << "hands above the head";
    // Facing away the head shows only hair: far darker than the face.
    EXPECT_LT(back.headLuma, left.headLuma * 0.7) << back.headLuma << " vs " << left.headLuma;
}

TEST(SyntheticPerformer, StaysInsideLandscapeAndSquareFrames) {
    for (const auto& size : {std::pair{64, 36}, std::pair{48, 36}, std::pair{40, 40}}) {
        const auto [w, h] = size;
        for (double t = 0; t < 16.0; t += 0.2) {
            const Silhouette s = Measure(headless::SyntheticPerformer(w, h, t), w, h);
            ASSERT_GE(s.top, 0) << "empty at t=" << t;
            EXPECT_FALSE(s.touchesEdge) << w << "x" << h << " at t=" << t;
        }
    }
}

}  // namespace
