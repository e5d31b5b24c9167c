#include "Fixtures.h"

#include "platform/imaging/Loader.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vx::imaging;

namespace {

class ShrinkOnLoadTest : public vx::test::ImagingFileTest {};

// Loads `path` telling the loader the size it will be resized to, and records the upright
// size the loader asked about.
Result<Image> loadFor(const std::string& path, ReducedSize target, ReducedSize* asked = nullptr,
                      bool sequential = false) {
    LoadOptions options;
    options.sequential = sequential;
    options.resizedTo = [&](int width, int height) {
        if (asked)
            *asked = {width, height};
        return target;
    };
    return loadImage(path, options);
}

} // namespace

// The smallest JPEG scale that leaves the resize 1.5 times the size: never less, never more
// than needed; and 1/2 when it is the size asked for exactly.
TEST_F(ShrinkOnLoadTest, JpegDecodesAtTheSmallestScaleLeavingRoomForTheResize) {
    const std::string p = file("photo.jpg");
    vx::test::writePhoto(p, 1000, 801);
    struct Case {
        ReducedSize target;
        int width, height; // as decoded
    };
    // libvips gives a reduced JPEG the size rounded down (801 / 8 = 100).
    const std::vector<Case> cases = {
        {{83, 66}, 125, 100},      // 1/8: 125 >= 1.5 x 83, 100 >= 1.5 x 66
        {{84, 66}, 250, 200},      // one pixel more: 1/4
        {{83, 67}, 250, 200},      // or one row more
        {{166, 133}, 250, 200},    // 1/4
        {{167, 133}, 500, 400},    // 1/2
        {{333, 266}, 500, 400},    // 1/2
        {{334, 266}, 1000, 801},   // nothing smaller leaves room
        {{500, 400}, 500, 400},    // 1/2 is exactly the size: nothing left to resize
        {{499, 400}, 1000, 801},   // a pixel narrower: 1/2 would leave a resize too small
        {{500, 399}, 1000, 801},   // or a row lower
        {{250, 200}, 500, 400},    // 1/4 exactly is too coarse: 1/2 leaves room
        {{1500, 1200}, 1000, 801}, // enlarging
        {{0, 0}, 1000, 801},       // no resize
    };
    for (const Case& c : cases) {
        for (const bool sequential : {false, true}) {
            SCOPED_TRACE(std::to_string(c.target.width) + " x " + std::to_string(c.target.height) +
                         (sequential ? " sequential" : ""));
            auto image = loadFor(p, c.target, nullptr, sequential);
            ASSERT_TRUE(image) << image.error();
            auto decoded = materialize(image.value());
            ASSERT_TRUE(decoded) << decoded.error();
            EXPECT_EQ(decoded->width(), c.width);
            EXPECT_EQ(decoded->height(), c.height);
            // The size in the file stays known, on the loaded image.
            EXPECT_EQ(image->sourceWidth(), 1000);
            EXPECT_EQ(image->sourceHeight(), 801);
        }
    }
}

// The caller works with the upright picture: it is asked with upright sizes, and the reduced
// picture arrives upright.
TEST_F(ShrinkOnLoadTest, OrientedJpegIsAskedAndReducedUpright) {
    const std::string p = file("rotated.jpg");
    vx::test::writeOrientedJpeg(p, 800, 400, 6); // upright: 400 x 800
    ReducedSize asked;
    auto image = loadFor(p, {60, 120}, &asked);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(asked.width, 400);
    EXPECT_EQ(asked.height, 800);
    EXPECT_EQ(image->width(), 100);
    EXPECT_EQ(image->height(), 200);
    EXPECT_EQ(image->sourceWidth(), 400);
    EXPECT_EQ(image->sourceHeight(), 800);
    // The stored left (red) half is on top.
    const vx::test::Rgb top = vx::test::pixelAt(image.value(), 50, 20);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
}

// Formats that cannot reduce while decoding come whole; the pixel limit is on the size in the
// file, however small the JPEG would be decoded.
TEST_F(ShrinkOnLoadTest, OtherFormatsComeWholeAndTheLimitIsOnTheFile) {
    const std::string png = file("photo.png");
    vx::test::writePhoto(png, 400, 300);
    auto whole = loadFor(png, {20, 15});
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->width(), 400);
    EXPECT_EQ(whole->sourceWidth(), 400);

    const std::string jpeg = file("photo.jpg");
    vx::test::writePhoto(jpeg, 400, 300);
    const std::uint64_t limit = pixelLimit();
    setPixelLimit(400 * 300 - 1);
    auto refused = loadFor(jpeg, {20, 15});
    setPixelLimit(limit);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("size check"), std::string::npos) << refused.error();
}
