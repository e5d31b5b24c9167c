/*
 * Tests how ApplyFilterChain and ApplyFilter change a generated sample photo. Each test builds a
 * ChainContext and sets only the callbacks it needs: status, isCancelled, passProgress or
 * regionOfInterest. The tests cover which entries run and in what order, and how a cancel cuts the
 * chain and what the return value reports. They also check that guarded values leave the picture
 * bit for bit as it was, that a crop is clamped to the current size, that pass progress is
 * reported, and that a region of interest limits pixel effects but not size changes.
 */
#include "Streams.h"
#include "platform/imaging/effects/Probe.h"
#include "support/QtPrinters.h"

#include "core/filters/FilterChain.h"
#include "platform/imaging/Effects.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using imaging::Image;
using imaging::makeSamplePhoto;
using imaging::test::maxDifference;
using imaging::test::pixel;

// The disabled Blur gets no status line and does not run. The sizes trace as 120 x 80, rotated to
// 80 x 120, then a 4-pixel border on each side gives 88 x 128.
TEST(FilterChain, AppliesEnabledEntriesInOrderWithStatusAndCancelTests) {
    Image image = makeSamplePhoto(120, 80);
    const QList<FilterItem> chain = {
        {"Rotate", true, "90"},
        {"Blur", false, "3"},
        {"Oil Paint", true, "1"},
        {"Add Border", true, "4;255"},
    };
    QStringList statuses;
    int cancelTests = 0;
    ChainContext context;
    context.status = [&](const QString& s) { statuses << s; };
    context.isCancelled = [&] {
        ++cancelTests;
        return false;
    };
    // A false result means no cancel cut the chain short.
    EXPECT_FALSE(ApplyFilterChain(image, chain, context));
    EXPECT_EQ(statuses, (QStringList{"Status: Applying Filter - Rotate",
                                     "Status: Applying Filter - Oil Paint",
                                     "Status: Applying Filter - Add Border"}));
    // After every entry with an enabled one still to come, disabled entries included, and
    // inside the effects as they run.
    EXPECT_GE(cancelTests, 3);
    // Rotated first (80 x 120), then bordered.
    EXPECT_EQ(image.width(), 88);
    EXPECT_EQ(image.height(), 128);
    // The border colour field 255 reads as red, so the top-left corner, which lies inside the
    // border, is pure red.
    EXPECT_EQ(pixel(image, 0, 0), (std::vector<double>{255, 0, 0}));
}

// Five identical 1-pixel black borders; each one applied adds 2 to the width.
TEST(FilterChain, CancelStopsTheEntryThatSawItAndSaysTheChainWasCut) {
    Image image = makeSamplePhoto(60, 40);
    const QList<FilterItem> chain = {
        {"Add Border", true, "1;0"}, {"Add Border", true, "1;0"}, {"Add Border", true, "1;0"},
        {"Add Border", true, "1;0"}, {"Add Border", true, "1;0"},
    };
    int entries = 0;
    ChainContext context;
    context.status = [&](const QString&) { ++entries; };
    // The test turns true once the third status line has been sent, so the cancel is seen as the
    // third entry starts.
    context.isCancelled = [&] { return entries >= 3; };
    // True reports that enabled entries were left undone.
    EXPECT_TRUE(ApplyFilterChain(image, chain, context));
    EXPECT_EQ(entries, 3);
    // The sizes trace as 60 + 2 + 2 = 64, so only the first two borders were drawn.
    EXPECT_EQ(image.width(), 64); // the third entry saw the cancel as it started

    // A cancel after the last enabled entry leaves the chain whole.
    Image whole = makeSamplePhoto(60, 40);
    const QList<FilterItem> lastDisabled = {{"Add Border", true, "1;0"},
                                            {"Add Border", false, "1;0"}};
    ChainContext late;
    // The cancel only becomes visible after the first border, and the entry after it is disabled.
    late.isCancelled = [&] { return whole.width() == 62; }; // once the border is on
    // False, because no enabled entry was left to cut.
    EXPECT_FALSE(ApplyFilterChain(whole, lastDisabled, late));
    EXPECT_EQ(whole.width(), 62);

    // All entries disabled: nothing to cut short, whatever the cancel test would say.
    Image untouched = makeSamplePhoto(60, 40);
    const Image original = untouched;
    QList<FilterItem> disabled = chain;
    for (FilterItem& item : disabled)
        item.enabled = false;
    int tests = 0;
    ChainContext stop;
    stop.status = [&](const QString&) { ADD_FAILURE() << "no status for disabled entries"; };
    // The cancel test is true from its very first call.
    stop.isCancelled = [&] { return ++tests >= 1; };
    // With no enabled entry, the result is false and the picture keeps every pixel.
    EXPECT_FALSE(ApplyFilterChain(untouched, disabled, stop));
    EXPECT_EQ(maxDifference(untouched, original), 0);
}

// Each value below is one the plan guards out: zero passes or amount, zero angle, zero flags, zero
// border width, a crop equal to the whole 90 x 60 photo, a crop clamped to the whole photo, an
// unknown name, or a number field holding no number.
TEST(FilterChain, GuardedValuesLeaveThePictureAsItWas) {
    const Image original = makeSamplePhoto(90, 60);
    for (const FilterItem& item : QList<FilterItem>{{"Blur", true, "0"},
                                                    {"Brightness", true, "0"},
                                                    {"Soften", true, "0"},
                                                    {"Swirl", true, "0"},
                                                    {"Rotate", true, "0"},
                                                    {"Black and White", true, "0"},
                                                    {"Hue / Saturation", true, "0;0;0"},
                                                    {"Add Border", true, "0;16777215"},
                                                    {"Crop", true, "0;0;90;60"},
                                                    {"Crop", true, "100;50;400;300"},
                                                    {"Flip", true, "0;0"},
                                                    {"Unknown", true, "5"},
                                                    {"Blur", true, "lots"}}) {
        Image image = original;
        ApplyFilter(image, item);
        EXPECT_EQ(image.width(), 90) << item.displayName;
        // The name and value are streamed so that a failure shows which entry changed the picture.
        EXPECT_EQ(maxDifference(image, original), 0) << item.displayName << " " << item.value;
    }
}

TEST(FilterChain, TwoCropsInARowAndBothFlips) {
    Image image = makeSamplePhoto(300, 200);
    const Image original = image;
    ApplyFilterChain(image, {{"Crop", true, "10;10;100;50"}, {"Crop", true, "50;20;100;50"}});
    // The second crop is clamped to the 100 x 50 left by the first: left 0, top 0, full size.
    EXPECT_EQ(image.width(), 100);
    EXPECT_EQ(image.height(), 50);
    // The source pixel at (10, 10) lands at (0, 0), so the clamped second crop did not shift the
    // picture.
    EXPECT_EQ(pixel(image, 0, 0), pixel(original, 10, 10));

    Image flipped = makeSamplePhoto(30, 20);
    // "1;1" flips both top to bottom and left to right, so in a 30 x 20 photo the corner (0, 0)
    // takes the pixel from (29, 19).
    ApplyFilter(flipped, {"Flip", true, "1;1"});
    EXPECT_EQ(pixel(flipped, 0, 0), pixel(makeSamplePhoto(30, 20), 29, 19));
}

// A Blur of 10 runs ten passes. passProgress is called with each pass number from 1 to 10 and a
// total of 10. The single-pass Blur runs without a context.
TEST(FilterChain, PassesReportProgressAndHigherCountsChangeMore) {
    const Image original = makeSamplePhoto(90, 60);
    Image once = original, ten = original;
    QList<int> passes;
    ChainContext context;
    context.passProgress = [&](int pass, int total) {
        passes << pass;
        EXPECT_EQ(total, 10);
    };
    ApplyFilter(once, {"Blur", true, "1"});
    ApplyFilter(ten, {"Blur", true, "10"}, context);
    EXPECT_EQ(passes, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // More passes move the average pixel further from the original.
    EXPECT_LT(imaging::test::meanDifference(once, original),
              imaging::test::meanDifference(ten, original));
}

TEST(FilterChain, RegionOfInterestLimitsTheEffectsButNotTheSizeFilters) {
    const Image original = makeSamplePhoto(100, 80);
    Image image = original;
    ChainContext context;
    // The region covers x from 10 to 39 and y from 10 to 29.
    context.regionOfInterest = QRect(10, 10, 30, 20);
    ApplyFilterChain(image, {{"Negative", true, "0"}, {"Add Border", true, "2;0"}}, context);
    // The border still grows the whole picture: 100 + 2 + 2 = 104.
    EXPECT_EQ(image.width(), 104);
    // Every point is offset by the 2-pixel border. (60, 60) lies outside the region, so Negative
    // left it unchanged.
    EXPECT_EQ(pixel(image, 2 + 60, 2 + 60), pixel(original, 60, 60));
    // (15, 15) lies inside the region, so its red channel is inverted against 255.
    EXPECT_EQ(pixel(image, 2 + 15, 2 + 15)[0], 255 - pixel(original, 15, 15)[0]);
}

} // namespace
} // namespace vx
