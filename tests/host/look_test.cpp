/*
 * Renders the synthetic figure through the plugin with LookTest::Render and judges each output by
 * statistics, not by reference frames. Most checks take means through MeanOver over pixels chosen
 * by the input's alpha. An input alpha of 255 marks the figure's interior, values between 0 and
 * 255 its soft edge, and 0 the empty background. Each Render call makes its own instance and sets
 * every parameter before the first frame, so the renders within a test are independent. The last
 * test drives the plugin frame by frame itself, because it needs every intermediate output.
 */
#include <cstdio>

#include "look_fixture.h"

// Thirty renders, one for each preset and palette pair, with only two frames each to keep the loop
// cheap.
TEST_F(LookTest, EveryPresetAndPaletteIsValidMetalOnTheFigureOnly) {
    for (int preset = 0; preset < 5; ++preset) {
        for (int palette = 0; palette < 6; ++palette) {
            SCOPED_TRACE(testing::Message() << "preset " << preset << " palette " << palette);
            const Picture p = Render({{"Preset", static_cast<float>(preset)}, {"Palette", static_cast<float>(palette)}},
                                     2.0, 2);
            ASSERT_EQ(p.Count(), static_cast<size_t>(kW * kH));
            size_t invalid = 0;
            for (size_t i = 0; i < p.Count(); ++i) {
                // In premultiplied RGBA8 no colour channel may exceed alpha; the boolean adds one
                // for each pixel that breaks this, for example alpha 128 with red 130.
                invalid += std::max({p.px[i * 4], p.px[i * 4 + 1], p.px[i * 4 + 2]}) > p.Alpha(i);
            }
            EXPECT_EQ(invalid, 0u) << "colour above alpha";
            // Inside the performer the metal is opaque; the corners, far from it, stay empty.
            const double inside = MeanOver(p, [&](size_t i) { return p.Alpha(i); },
                                           [&](size_t i) { return p.InputAlpha(i) == 255; });
            // This is a mean over the interior rather than a per-pixel check, so a few partly
            // transparent interior pixels are tolerated as long as the average stays above 250.
            EXPECT_GT(inside, 250.0);
            // On the 80 x 60 buffer these indices are 0, 79, 4740 and 4799, the four corners.
            for (size_t corner : {size_t{0}, size_t{kW - 1}, size_t{(kH - 1) * kW}, size_t{kH * kW - 1}}) {
                EXPECT_EQ(p.Alpha(corner), 0) << "corner " << corner;
            }
        }
    }
}

TEST_F(LookTest, PalettesAndPresetsChangeTheLookAsNamed) {
    // The predicate keeps a reference to the picture. It is only used after `presets` has stopped
    // growing, so no reallocation can leave it dangling.
    auto onFigure = [](const Picture& p) { return [&p](size_t i) { return p.InputAlpha(i) == 255; }; };
    const Picture silver = Render({{"Palette", 0}});
    const Picture gold = Render({{"Palette", 1}});
    const Picture oil = Render({{"Palette", 3}});
    // Red minus blue, averaged over the interior where alpha is about 255, so the premultiplied
    // values are close to straight colour; grey gives about 0.
    auto warmth = [](const Picture& p) {
        return MeanOver(p, [&](size_t i) { return double(p.px[i * 4]) - double(p.px[i * 4 + 2]); },
                        [&](size_t i) { return p.InputAlpha(i) == 255; });
    };
    EXPECT_NEAR(warmth(silver), 0.0, 2.0) << "Silver is grey";
    EXPECT_GT(warmth(gold), warmth(silver) + 20.0) << "Gold is warmer than Silver";

    // Oil Slick: the hue wanders over the body.
    double hMin = 360.0, hMax = 0.0;
    size_t saturated = 0;
    for (size_t i = 0; i < oil.Count(); ++i) {
        if (oil.InputAlpha(i) != 255) continue;
        const double r = oil.px[i * 4], g = oil.px[i * 4 + 1], b = oil.px[i * 4 + 2];
        // Near-grey pixels are skipped because their hue is unstable; for example, a channel
        // spread of 10 counts as grey.
        if (std::max({r, g, b}) - std::min({r, g, b}) < 24) continue;
        ++saturated;
        const double h = Hue(r, g, b);
        hMin = std::min(hMin, h);
        hMax = std::max(hMax, h);
    }
    EXPECT_GT(saturated, 50u);
    // The range is the plain difference between the largest and smallest hue in degrees from Hue,
    // taken over the saturated interior pixels.
    EXPECT_GT(hMax - hMin, 90.0) << "hue range over the body";

    // Every preset makes a picture of its own.
    std::vector<Picture> presets;
    // Five renders give ten distinct pairs in the loops below.
    for (int preset = 0; preset < 5; ++preset) presets.push_back(Render({{"Preset", static_cast<float>(preset)}}));
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b) {
            // This is the mean absolute green difference over the interior of the first preset of
            // the pair; it must exceed 3 levels.
            const double diff = MeanOver(presets[a], [&](size_t i) {
                return std::abs(double(presets[a].px[i * 4 + 1]) - double(presets[b].px[i * 4 + 1]));
            }, onFigure(presets[a]));
            EXPECT_GT(diff, 3.0) << "presets " << a << " and " << b;
        }
    }
}

// The figure is still, so the input is identical in both renders and only the host time differs,
// by five seconds; the green channel is compared over every pixel.
TEST_F(LookTest, FlowZeroFreezesTheWarpBetweenTwoTimes) {
    const double frozen = [&] {
        const Picture a = Render({{"Flow", 0.0f}}, 2.0);
        const Picture b = Render({{"Flow", 0.0f}}, 7.0);
        return MeanOver(a, [&](size_t i) { return std::abs(double(a.px[i * 4 + 1]) - double(b.px[i * 4 + 1])); },
                        [&](size_t) { return true; });
    }();
    const double flowing = [&] {
        const Picture a = Render({{"Flow", 3.0f}}, 2.0);
        const Picture b = Render({{"Flow", 3.0f}}, 7.0);
        return MeanOver(a, [&](size_t i) { return std::abs(double(a.px[i * 4 + 1]) - double(b.px[i * 4 + 1])); },
                        [&](size_t) { return true; });
    }();
    // With Flow at 0 the two times may differ by less than half a level on average, while Flow at
    // 3 must differ by more than 3.
    EXPECT_LT(frozen, 0.5);
    EXPECT_GT(flowing, 3.0);
}

TEST_F(LookTest, RimTubeVolumeAndExposure) {
    const Picture base = Render({});
    const Picture rim = Render({{"Rim_3D", 1.0f}});
    // The tube lies on and just inside the silhouette: it covers the soft edge.
    auto edgeCoverage = [](const Picture& p) {
        // The sum covers every pixel below input alpha 250, including the empty background.
        // Dividing by 255 turns it into whole opaque pixels, so +15 means at least fifteen pixels'
        // worth of added coverage.
        double sum = 0.0;
        for (size_t i = 0; i < p.Count(); ++i) {
            if (p.InputAlpha(i) < 250) sum += p.Alpha(i);
        }
        return sum / 255.0;
    };
    EXPECT_GT(edgeCoverage(rim), edgeCoverage(base) + 15.0) << "the tube adds coverage around the silhouette";
    // Only the strictly soft edge of the input, alpha between 0 and 255, is measured here.
    EXPECT_GT(MeanOver(rim, [&](size_t i) { return std::abs(double(rim.px[i * 4 + 1]) - double(base.px[i * 4 + 1])); },
                       [&](size_t i) { return base.InputAlpha(i) > 0 && base.InputAlpha(i) < 255; }),
              8.0)
        << "and changes the colour along the edge";

    const Picture volume = Render({{"Volume_3D", 1.0f}});
    size_t alphaChanged = 0;
    double colourChange = 0.0;
    for (size_t i = 0; i < base.Count(); ++i) {
        // Every alpha must match exactly, so even a single changed pixel fails.
        alphaChanged += base.Alpha(i) != volume.Alpha(i);
        colourChange += std::abs(double(base.px[i * 4]) - double(volume.px[i * 4]));
    }
    EXPECT_EQ(alphaChanged, 0u) << "volume lighting keeps the coverage";
    // This is the mean absolute red change over all 4800 pixels.
    EXPECT_GT(colourChange / base.Count(), 1.0) << "and changes the light";

    // Exposure is the last factor before the premultiplied output.
    const Picture dim = Render({{"Exposure", 0.3f}});
    const Picture bright = Render({{"Exposure", 0.6f}});
    double sumDim = 0.0, sumBright = 0.0;
    for (size_t i = 0; i < dim.Count(); ++i) {
        if (dim.InputAlpha(i) != 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Channels of the bright render at 250 or more may have clipped at 255, which would
            // pull the ratio below 2, so they are left out of both sums.
            if (bright.px[i * 4 + c] >= 250) continue;  // clipped
            sumDim += dim.px[i * 4 + c];
            sumBright += bright.px[i * 4 + c];
        }
    }
    // This guards the division below.
    ASSERT_GT(sumDim, 0.0);
    EXPECT_NEAR(sumBright / sumDim, 2.0, 0.1);
}

TEST_F(LookTest, FullFrameTurnsTheWholePictureToMetal) {
    // Scope 0 over an opaque input background should give full alpha everywhere.
    const Picture p = Render({{"Scope", 0.0f}}, 2.0, 4, headless::FigureBackground::kOpaque);
    size_t opaque = 0;
    for (size_t i = 0; i < p.Count(); ++i) opaque += p.Alpha(i) == 255;
    EXPECT_EQ(opaque, p.Count());
    const double spread = [&] {
        double mn = 255, mx = 0;
        for (size_t i = 0; i < p.Count(); ++i) {
            mn = std::min(mn, double(p.px[i * 4 + 1]));
            mx = std::max(mx, double(p.px[i * 4 + 1]));
        }
        return mx - mn;
    }();
    // Green must span more than 40 levels across the frame.
    EXPECT_GT(spread, 40.0) << "metal, not a flat fill";
}

// Nothing of the performer stays behind: once it has left, every output pixel is
// transparent black again, at any Edge_Smooth and frame rate (the edge filters
// arrive at an empty input exactly, not a level short of it). A wide, low
// picture keeps the field small (480 x 80) and the frames cheap.
TEST_F(LookTest, NothingOfThePerformerStaysBehindOnceItHasLeft) {
    constexpr int w = 96, h = 16;
    const struct {
        float edgeSmooth;
        int fps;
    } cases[] = {{0.8f, 60}, {1.0f, 240}};
    // 96 x 16 x 4 = 6144 zero bytes, an input frame with nothing in it.
    const std::vector<uint8_t> empty(static_cast<size_t>(w) * h * 4, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Edge_Smooth " << c.edgeSmooth << " at " << c.fps << " fps");
        headless::InputTexture input;
        MakeInput(input, w, h);
        headless::HostFramebuffer target;
        ASSERT_TRUE(target.Create(w, h));
        void* instance = Instantiate(w, h);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(plugin_->SetParameter(instance, static_cast<uint32_t>(IndexOf("Edge_Smooth")), c.edgeSmooth),
                  ffgl::kSuccess);
        // The walking performer for 12 frames, then empty frames until the
        // output is empty (the stabilisation arrives within 36, the mask
        // smoothing after it) and for 4 frames more; at most 150.
        size_t left = 0;
        int most = 0, emptyFrames = 0, clearSince = -1;
        // The loop stops after 162 frames, or once four more empty frames have followed the first
        // clear one, which makes five consecutive clear outputs. Any non-clear frame resets
        // clearSince to -1 and restarts the count.
        for (int f = 0; f < 12 + 150 && !(clearSince >= 0 && emptyFrames - clearSince >= 4); ++f) {
            // Frames step by 1/fps from 7 s, so at 240 fps frame 12 falls at 7.05 s.
            const double time = 7.0 + static_cast<double>(f) / c.fps;
            const bool performer = f < 12;
            ASSERT_TRUE(input.Upload(performer ? headless::SyntheticPerformer(w, h, time) : empty));
            plugin_->SetTime(instance, time);
            target.Clear(0, 0, 0, 0);
            headless::CallReport r = headless::ProcessChecked(*plugin_, instance, {&input}, target, {0, 0, w, h});
            ASSERT_TRUE(r.Ok()) << r.Describe("process");
            const std::vector<uint8_t> px = target.ReadRgba();
            if (performer) {
                size_t shown = 0;
                for (size_t i = 3; i < px.size(); i += 4) shown += px[i] > 0;
                // Only the last performer frame is checked: more than 6144/4/20 = 76 of the 1536
                // pixels must show some alpha.
                if (f == 11) {
                    EXPECT_GT(shown, px.size() / 4 / 20) << "the performer is on the picture";
                }
                continue;
            }
            ++emptyFrames;
            left = 0;
            most = 0;
            for (size_t i = 0; i < px.size(); i += 4) {
                // Taking the maximum of all four channels is stricter than checking alpha alone,
                // so a stray colour with zero alpha also counts as left behind.
                const int m = std::max({px[i], px[i + 1], px[i + 2], px[i + 3]});
                left += m > 0;
                most = std::max(most, m);
            }
            if (left == 0 && clearSince < 0) clearSince = emptyFrames;
            if (left > 0) clearSince = -1;
        }
        // `left` comes from the last empty frame; it is 0 only if the loop ended on a clearance.
        EXPECT_EQ(left, 0u) << "after " << emptyFrames << " empty frames, pixels not transparent black, the brightest "
                            << "channel " << most;
        // clearSince is the empty-frame count at which the final clear run began, or -1 if none
        // began.
        std::printf("[ gone     ] Edge_Smooth %.1f, %d fps: transparent black after %d empty frames\n", c.edgeSmooth,
                    c.fps, clearSince);
        Deinstantiate(instance);
    }
}
