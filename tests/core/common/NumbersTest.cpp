/*
 * Checks the number readers and rounding used for texts and computed sizes, and the split of a
 * color value into red, green and blue bytes.
 */
#include "core/common/Color.h"
#include "core/common/Numbers.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(Numbers, TextsAreFlooredAndCropFieldsRounded) {
    struct Case {
        const char* text;
        std::optional<qint64> floored;
        std::optional<qint64> rounded;
    };
    const Case cases[] = {
        {"12", 12, 12},      {"12.7", 12, 13},   {"-3.2", -4, -3},      {" 7 ", 7, 7},
        {"2.5", 2, 2},       {"3.5", 3, 4},      {"-2.5", -3, -2},      {"0", 0, 0},
        {"", {}, {}},        {"abc", {}, {}},    {"12abc", {}, {}},     {"1e400", {}, {}},
        {"nan", {}, {}},     {"1e30", {}, {}},   {"99999999999", 99999999999, 99999999999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readFlooredNumber(c.text), c.floored) << '"' << c.text << '"';
        EXPECT_EQ(readRoundedNumber(c.text), c.rounded) << '"' << c.text << '"';
    }
}

TEST(Numbers, ComputedSizesRoundHalvesToEven) {
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(2.5000001), 3);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
    EXPECT_EQ(roundHalfEven(-1.5), -2);
    EXPECT_EQ(roundHalfEven(1199.5), 1200);
    EXPECT_EQ(roundHalfEven(1200.5), 1200);
}

// Reads the leading integer after spaces and stops at the first letter; empty text gives 0, and
// larger values saturate at the int maximum.
TEST(Numbers, WholeNumberPartOfCounterTexts) {
    EXPECT_EQ(wholeNumberPart("10"), 10);
    EXPECT_EQ(wholeNumberPart(" 007"), 7);
    EXPECT_EQ(wholeNumberPart("12abc"), 12);
    EXPECT_EQ(wholeNumberPart(""), 0);
    EXPECT_EQ(wholeNumberPart("-4"), -4);
    EXPECT_EQ(wholeNumberPart("99999999999999"), 2147483647);
}

TEST(Color, SplitColorGivesRedGreenBlueBytes) {
    EXPECT_EQ(SplitColor(0), (RgbBytes{0, 0, 0}));
    EXPECT_EQ(SplitColor(255), (RgbBytes{255, 0, 0}));
    EXPECT_EQ(SplitColor(65280), (RgbBytes{0, 255, 0}));
    EXPECT_EQ(SplitColor(16711680), (RgbBytes{0, 0, 255}));
    EXPECT_EQ(SplitColor(16777215), (RgbBytes{255, 255, 255}));
    // The low byte is red and the high byte blue, so 0x123456 splits into 0x56, 0x34 and 0x12;
    // JoinColor puts them back.
    EXPECT_EQ(SplitColor(0x123456), (RgbBytes{0x56, 0x34, 0x12}));
    EXPECT_EQ(JoinColor(SplitColor(0x123456)), 0x123456);
}
