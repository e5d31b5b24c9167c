/*
 * Tests the helpers that split and join the ";"-separated text of a filter value, and the readers
 * that turn single fields into numbers, booleans, on/off flags, colours and anchors. Each reader
 * is checked on well-formed, empty and malformed text, where it yields nullopt, false or a
 * fallback.
 */
#include "Streams.h"
#include "support/QtPrinters.h"

#include "core/filters/FilterValue.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Splitting keeps empty fields: "" gives one empty field and ";" gives two. Joining each result
// must give back the exact text.
TEST(FilterValue, SplitAndJoin) {
    const struct {
        QString text;
        QStringList fields;
    } cases[] = {
        {"0", {"0"}},
        {"0;0", {"0", "0"}},
        {"a;;b", {"a", "", "b"}},
        {"", {""}},
        {";", {"", ""}},
        {"C:/photos/logo.png;50;RightBottom", {"C:/photos/logo.png", "50", "RightBottom"}},
        {"Hello world;Arial;10;False;False;0;0;LeftTop;3;2",
         {"Hello world", "Arial", "10", "False", "False", "0", "0", "LeftTop", "3", "2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitFilterValue(c.text), c.fields) << c.text;
        EXPECT_EQ(JoinFilterValue(c.fields), c.text) << c.text;
    }
    EXPECT_EQ(filterField({"a", "b"}, 1), "b");
    // An index past the last field reads as an empty string rather than failing.
    EXPECT_EQ(filterField({"a", "b"}, 5), "");
}

// readNumberField floors and readCropField rounds half to even. For example, "-0.5" floors to -1
// but rounds to 0, and "2.5" rounds to 2 while "3.5" rounds to 4. Both trim spaces, accept an
// exponent and give nullopt for empty or non-numeric text.
TEST(FilterValue, NumberReaders) {
    const struct {
        QString text;
        std::optional<qint64> floored;
        std::optional<qint64> rounded;
    } cases[] = {
        {"12", 12, 12},
        {"-45", -45, -45},
        {"2.5", 2, 2},
        {"3.5", 3, 4},
        {"-0.5", -1, 0},
        {"7.9", 7, 8},
        {" 4 ", 4, 4},
        {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"1e2", 100, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readNumberField(c.text), c.floored) << c.text;
        EXPECT_EQ(readCropField(c.text), c.rounded) << c.text;
    }
}

// Only "true" or "false", in any case, count as booleans; "1" is no boolean. On/off is true only
// for the exact text "1".
TEST(FilterValue, BooleanOnOffColourAndAnchorReaders) {
    EXPECT_EQ(readBooleanField("True"), true);
    EXPECT_EQ(readBooleanField("tRUE"), true);
    EXPECT_EQ(readBooleanField("FALSE"), false);
    EXPECT_EQ(readBooleanField("1"), std::nullopt);
    EXPECT_EQ(readBooleanField(""), std::nullopt);

    EXPECT_TRUE(readOnOffField("1"));
    EXPECT_FALSE(readOnOffField("0"));
    EXPECT_FALSE(readOnOffField("01"));
    EXPECT_FALSE(readOnOffField(""));

    const struct {
        QString text;
        RgbBytes rgb;
    } colours[] = {{"0", {0, 0, 0}},     {"16777215", {255, 255, 255}}, {"65535", {255, 255, 0}},
                   {"255", {255, 0, 0}}, {"8421504", {128, 128, 128}},  {"16711680", {0, 0, 255}}};
    // The lowest byte of the colour number is red, the next is green and the top is blue. So 65535
    // gives red 255, green 255 and blue 0.
    for (const auto& c : colours)
        EXPECT_EQ(readColorField(c.text), c.rgb) << c.text;
    EXPECT_EQ(readColorField("red"), std::nullopt);

    const QStringList names = {"LeftTop",   "LeftCenter",   "LeftBottom",
                               "CenterTop", "CenterCenter", "CenterBottom",
                               "RightTop",  "RightCenter",  "RightBottom"};
    // Every anchor name reads back as itself. Empty, wrongly cased or unknown text falls back to
    // LeftTop.
    for (const QString& name : names)
        EXPECT_EQ(anchorName(readAnchorField(name)), name);
    EXPECT_EQ(readAnchorField(""), Anchor::LeftTop);
    EXPECT_EQ(readAnchorField("rightbottom"), Anchor::LeftTop); // case-sensitive
    EXPECT_EQ(readAnchorField("Middle"), Anchor::LeftTop);
}

} // namespace
} // namespace vx
