#include "Probe.h"

#include "platform/imaging/Region.h"
#include "platform/imaging/Transform.h"

#include <gtest/gtest.h>

namespace vx::imaging {
namespace {

using test::pixel;
using test::vipsOf;

// A black 40 x 20 picture with one white pixel at (x, y).
Image marked(int x, int y, int bands = 3) {
    vips::VImage v = vipsOf(test::solid(40, 20, std::vector<double>(bands, 0.0))).copy_memory();
    v.draw_rect(std::vector<double>(bands, 255.0), x, y, 1, 1);
    return detail::ImageAccess::wrap(v);
}

TEST(Transform, RotateTurnsClockwiseAndGrowsTheCanvas) {
    Image quarter = marked(0, 0);
    ASSERT_TRUE(rotate(quarter, 90));
    EXPECT_EQ(quarter.width(), 20);
    EXPECT_EQ(quarter.height(), 40);
    EXPECT_EQ(pixel(quarter, 19, 0)[0], 255); // the top-left corner went to the top right

    Image back = marked(0, 0);
    ASSERT_TRUE(rotate(back, -90));
    EXPECT_EQ(pixel(back, 0, 39)[0], 255);

    Image full = marked(5, 5);
    ASSERT_TRUE(rotate(full, 360));
    EXPECT_EQ(full.width(), 40);
    EXPECT_EQ(pixel(full, 5, 5)[0], 255);

    Image slanted = makeSamplePhoto(100, 50, 4);
    ASSERT_TRUE(rotate(slanted, 30));
    EXPECT_GT(slanted.width(), 100);
    EXPECT_GT(slanted.height(), 50);
    EXPECT_TRUE(slanted.hasAlpha());
    EXPECT_EQ(pixel(slanted, 0, 0)[3], 0); // corners are transparent
}

TEST(Transform, FlipCodes) {
    Image topBottom = marked(3, 0);
    ASSERT_TRUE(rotateFlip(topBottom, RotateFlip::FlipTopBottom));
    EXPECT_EQ(pixel(topBottom, 3, 19)[0], 255);

    Image leftRight = marked(3, 0);
    ASSERT_TRUE(rotateFlip(leftRight, RotateFlip::FlipLeftRight));
    EXPECT_EQ(pixel(leftRight, 36, 0)[0], 255);
}

TEST(Transform, AddBorderInTheColourOnEverySide) {
    Image image = makeSamplePhoto(30, 20, 4, 16);
    ASSERT_TRUE(addBorder(image, 5, argbColor(255, 255, 128, 0)));
    EXPECT_EQ(image.width(), 40);
    EXPECT_EQ(image.height(), 30);
    EXPECT_EQ(pixel(image, 0, 0), (std::vector<double>{65535, 128 * 257, 0, 65535}));
    EXPECT_EQ(pixel(image, 39, 29), (std::vector<double>{65535, 128 * 257, 0, 65535}));

    Image none = makeSamplePhoto(30, 20);
    ASSERT_TRUE(addBorder(none, 0, argbColor(255, 255, 255, 255)));
    EXPECT_EQ(none.width(), 30);

    Image huge = makeSamplePhoto(30, 20);
    EXPECT_FALSE(addBorder(huge, 1'000'000'000, argbColor(255, 0, 0, 0)));
    EXPECT_EQ(huge.width(), 30);
}

TEST(Transform, CropKeepsTheRectangleAndRefusesOneOutside) {
    Image image = marked(12, 7);
    ASSERT_TRUE(crop(image, 10, 5, 20, 10));
    EXPECT_EQ(image.width(), 20);
    EXPECT_EQ(image.height(), 10);
    EXPECT_EQ(pixel(image, 2, 2)[0], 255);
    EXPECT_FALSE(crop(image, 15, 0, 10, 10));
    EXPECT_FALSE(crop(image, -1, 0, 5, 5));
}

TEST(Region, EffectsStayInsideTheRegion) {
    const Image original = makeSamplePhoto(60, 40);
    Image image = original;
    const auto invert = [](Image& part) {
        vips::VImage v = vipsOf(part);
        detail::ImageAccess::set(part, (255 - v)
                                           .cast(VIPS_FORMAT_UCHAR)
                                           .copy(vips::VImage::option()->set(
                                               "interpretation", VIPS_INTERPRETATION_sRGB)));
        return Status();
    };
    ASSERT_TRUE(applyInRegion(image, Rect{10, 10, 20, 10}, invert));
    EXPECT_EQ(pixel(image, 5, 5), pixel(original, 5, 5));
    EXPECT_EQ(pixel(image, 35, 25), pixel(original, 35, 25));
    EXPECT_EQ(pixel(image, 15, 15)[0], 255 - pixel(original, 15, 15)[0]);

    // A region reaching past the edge is clipped; one wholly outside changes nothing.
    Image clipped = original;
    ASSERT_TRUE(applyInRegion(clipped, Rect{50, 30, 100, 100}, invert));
    EXPECT_EQ(pixel(clipped, 59, 39)[0], 255 - pixel(original, 59, 39)[0]);
    Image outside = original;
    ASSERT_TRUE(applyInRegion(outside, Rect{100, 100, 5, 5}, invert));
    EXPECT_EQ(test::maxDifference(outside, original), 0);
}

} // namespace
} // namespace vx::imaging
