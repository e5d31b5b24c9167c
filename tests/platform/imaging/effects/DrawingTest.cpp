#include "Probe.h"

#include "platform/imaging/Drawing.h"
#include "platform/imaging/Fonts.h"
#include "platform/imaging/Transform.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vx::imaging {
namespace {

using test::pixel;
using test::vipsOf;

// The bounding box of pixels that differ from the background value in band 0.
struct Box {
    int left, top, right, bottom; // right and bottom inclusive; left > right when none
};
Box inkBox(const Image& image, double background) {
    const vips::VImage ink = (vipsOf(image).extract_band(0) != background);
    Box box{image.width(), image.height(), -1, -1};
    int left = 0, top = 0, width = 0, height = 0;
    if (ink.max() == 0)
        return box;
    left = ink.find_trim(
        &top, &width, &height,
        vips::VImage::option()->set("background", std::vector<double>{0})->set("threshold", 1.0));
    return {left, top, left + width - 1, top + height - 1};
}

TEST(Drawing, TextBoxesHaveTheLineHeightAndGrowWithTheSize) {
    const TextSize a = measureText("a", "DejaVu Sans", 20, 0);
    const TextSize g = measureText("g", "DejaVu Sans", 20, 0);
    EXPECT_EQ(a.height, g.height);
    EXPECT_GT(a.width, 0);
    const TextSize big = measureText("Vellumix", "DejaVu Sans", 40, 0);
    const TextSize small = measureText("Vellumix", "DejaVu Sans", 20, 0);
    EXPECT_NEAR(big.width / small.width, 2.0, 0.15);
    EXPECT_GT(measureText("Vellumix", "DejaVu Sans", 20, 1).width, small.width); // bold
    EXPECT_EQ(measureText("", "DejaVu Sans", 20, 0).width, 0);
    // A family that is not installed still measures (fontconfig substitutes).
    EXPECT_GT(textWidth("Vellumix", "No Such Family", 20, 0), 0);
}

TEST(Drawing, TextInkLiesInsideItsBoxAtThePosition) {
    Image image = test::solid(300, 120, {255, 255, 255});
    const TextSize box = measureText("Hgy", "DejaVu Sans", 36, 0);
    ASSERT_TRUE(
        drawText(image, "Hgy", 40, 30, 36, 0, argbColor(255, 0, 0, 0), "DejaVu Sans", true));
    const Box ink = inkBox(image, 255);
    EXPECT_GE(ink.left, 40);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.right, 40 + box.width);
    EXPECT_LE(ink.bottom, 30 + box.height);
    EXPECT_LT(ink.left, 40 + 8); // the glyphs start near the left edge of the box
    EXPECT_GT(ink.bottom, 30 + box.height / 2);
}

TEST(Drawing, AntiAliasOffDrawsOnlyTheColour) {
    for (bool antiAlias : {false, true}) {
        Image image = test::solid(200, 80, {255, 255, 255});
        ASSERT_TRUE(drawText(image, "Soft & <b>", 5, 5, 24, 2, argbColor(255, 0, 0, 255),
                             "DejaVu Sans", antiAlias));
        const vips::VImage red = vipsOf(image).extract_band(0);
        const vips::VImage between = (red > 0) & (red < 255);
        EXPECT_EQ(between.max() > 0, antiAlias);
        EXPECT_EQ(red.min(), 0); // fully drawn pixels take the colour exactly
    }
}

TEST(Drawing, TextOutsideTheImageIsClipped) {
    Image image = test::solid(50, 30, {255, 255, 255});
    ASSERT_TRUE(drawText(image, "Clipped text", -20, -10, 20, 0, argbColor(255, 0, 0, 0),
                         "DejaVu Sans", true));
    EXPECT_EQ(image.width(), 50);
    Image away = test::solid(50, 30, {255, 255, 255});
    ASSERT_TRUE(
        drawText(away, "x", 500, 500, 20, 0, argbColor(255, 0, 0, 0), "DejaVu Sans", false));
    EXPECT_EQ(vipsOf(away).min(), 255);
}

TEST(Drawing, ImageIsScaledAndBlendedByItsAlpha) {
    // A red overlay, opaque on the left half and half transparent on the right.
    vips::VImage rgb = vipsOf(test::solid(20, 10, {255, 0, 0}));
    vips::VImage alpha = (vips::VImage::xyz(20, 10).extract_band(0) < 10).ifthenelse(255, 128);
    Image overlay = detail::ImageAccess::wrap(
        rgb.bandjoin(alpha.cast(VIPS_FORMAT_UCHAR))
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .copy_memory());
    Image target = test::solid(100, 60, {0, 0, 255});
    ASSERT_TRUE(drawImage(target, overlay, 10, 20, 40, 20)); // twice the size
    EXPECT_EQ(target.width(), 100);
    EXPECT_EQ(pixel(target, 15, 25), (std::vector<double>{255, 0, 0}));
    const auto mixed = pixel(target, 45, 35);
    EXPECT_NEAR(mixed[0], 128, 2);
    EXPECT_NEAR(mixed[2], 127, 2);
    EXPECT_EQ(pixel(target, 9, 25), (std::vector<double>{0, 0, 255}));
    EXPECT_EQ(pixel(target, 50, 25), (std::vector<double>{0, 0, 255}));

    // Onto a grey picture with alpha: the picture becomes colour so that the logo keeps its
    // colours, and the alpha under the opaque part becomes opaque.
    Image greyAlpha = makeSamplePhoto(60, 40, 2);
    ASSERT_TRUE(drawImage(greyAlpha, overlay, 0, 0, 20, 10));
    EXPECT_EQ(greyAlpha.bands(), 4);
    EXPECT_EQ(pixel(greyAlpha, 2, 2), (std::vector<double>{255, 0, 0, 255}));
}

TEST(Drawing, TintedMarksKeepTheirColourOnGreyPhotos) {
    struct Case {
        int bands, bits;
    };
    for (const Case c : {Case{1, 8}, Case{2, 8}, Case{1, 16}}) {
        const double full = c.bits == 16 ? 65535 : 255;
        Image bordered = makeSamplePhoto(30, 20, c.bands, c.bits);
        ASSERT_TRUE(addBorder(bordered, 3, argbColor(255, 255, 0, 0)));
        EXPECT_EQ(bordered.bands(), c.bands + 2) << c.bands << " bands, " << c.bits << " bits";
        EXPECT_EQ(pixel(bordered, 0, 0)[0], full);
        EXPECT_EQ(pixel(bordered, 0, 0)[1], 0);
        EXPECT_EQ(bordered.bitsPerSample(), c.bits);

        Image stamped = makeSamplePhoto(120, 60, c.bands, c.bits);
        ASSERT_TRUE(
            drawText(stamped, "Hi", 5, 5, 30, 0, argbColor(255, 0, 0, 255), arialStandIn(), false));
        EXPECT_EQ(stamped.bands(), c.bands + 2);
        const vips::VImage v = vipsOf(stamped);
        EXPECT_EQ(((v.extract_band(2) == full) & (v.extract_band(0) == 0)).max(), 255)
            << "no blue ink";

        // A neutral colour leaves a grey photo grey.
        Image greyInk = makeSamplePhoto(30, 20, c.bands, c.bits);
        ASSERT_TRUE(addBorder(greyInk, 3, argbColor(255, 128, 128, 128)));
        EXPECT_EQ(greyInk.bands(), c.bands);
    }
}

TEST(Fonts, FamiliesAreListedSortedAndArialHasAStandIn) {
    const auto families = installedFontFamilies();
    ASSERT_FALSE(families.empty());
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end(), [](auto& a, auto& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
    const std::string arial = arialStandIn();
    EXPECT_NE(std::find(families.begin(), families.end(), arial), families.end());
}

} // namespace
} // namespace vx::imaging
