// The number and size parsers both command-line hosts use: whole text or
// nothing, within the caller's limits.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "headless/cli_parse.h"

namespace {

TEST(HeadlessCliParse, IntegersTakeTheWholeTextWithinLimits) {
    const struct {
        const char* text;
        bool ok;
        long value;
    } cases[] = {
        {"1", true, 1},     {"1000000", true, 1000000}, {"0", false, 0},   {"1000001", false, 0},
        {"", false, 0},     {"12abc", false, 0},        {"3.5", false, 0}, {"99999999999999999999", false, 0},
        {"-4", false, 0},   {"x", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        long v = -7;
        ASSERT_EQ(headless::ParseLong(c.text, 1, 1000000, &v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -7) << "untouched on failure";
    }
    long v = 0;
    EXPECT_TRUE(headless::ParseLong("-4", LONG_MIN, LONG_MAX, &v));
    EXPECT_EQ(v, -4);
}

TEST(HeadlessCliParse, NumbersAreFiniteAndWhole) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"30", true, 30}, {"29.97", true, 29.97}, {"-0.5", true, -0.5}, {"1e3", true, 1000},
        {"", false, 0},   {"nan", false, 0},      {"inf", false, 0},    {"1e999", false, 0},
        {"12fps", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -7;
        ASSERT_EQ(headless::ParseDouble(c.text, &v), c.ok);
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -7);
    }
}

// Each tool passes its own side limits: ffgl-host 1..16384, nacrel-render 8..8192.
TEST(HeadlessCliParse, SizesAreWxHWithinTheCallersLimits) {
    const struct {
        const char* text;
        long min, max;
        bool ok;
        int w, h;
    } cases[] = {
        {"640x360", 1, 16384, true, 640, 360},
        {"640X360", 8, 8192, true, 640, 360},
        {"1x1", 1, 16384, true, 1, 1},
        {"1x1", 8, 8192, false, 0, 0},
        {"16384x8", 1, 16384, true, 16384, 8},
        {"16384x8", 8, 8192, false, 0, 0},
        {"16385x8", 1, 16384, false, 0, 0},
        {"64x", 8, 8192, false, 0, 0},
        {"x64", 8, 8192, false, 0, 0},
        {"16by12", 1, 16384, false, 0, 0},
        {"64x36x2", 8, 8192, false, 0, 0},
        {"", 8, 8192, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int w = 0, h = 0;
        ASSERT_EQ(headless::ParseSize(c.text, c.min, c.max, &w, &h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

TEST(HeadlessCliParse, NumbersPrintShort) {
    EXPECT_EQ(headless::FormatNumber(0.5), "0.5");
    EXPECT_EQ(headless::FormatNumber(30), "30");
    EXPECT_EQ(headless::FormatNumber(2.5f), "2.5");
    EXPECT_EQ(headless::FormatNumber(1e6), "1e+06");
}

}  // namespace
