#include "Fixtures.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/ImageAccess.h"

#include <gtest/gtest.h>
#include <vips/vips8>

using namespace vx::imaging;

namespace {

class ModernInputsTest : public vx::test::ImagingFileTest {};

} // namespace

// The phone and web formats: each written by its own encoder, read back at its size and
// colour, and a truncated copy refused rather than shown half grey.
TEST_F(ModernInputsTest, EachFormatReadsAndTruncationFails) {
    const vx::test::Rgb colour{200, 40, 90};
    struct Case {
        std::string name;
        std::string format;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"photo.heic", "heif", 6}, {"photo.heif", "heif", 6}, {"photo.avif", "heif", 6},
        {"photo.webp", "webp", 8}, {"photo.jxl", "jxl", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        vx::test::writeSolid(p, 64, 48, colour);
        auto header = readHeader(p);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->format, c.format);
        EXPECT_EQ(header->width, 64);
        EXPECT_EQ(header->height, 48);
        auto image = loadImage(p);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width(), 64);
        ASSERT_EQ(image->height(), 48);
        const auto got = vx::test::pixelAt(image.value(), 30, 20);
        EXPECT_NEAR(got.r, colour.r, c.tolerance);
        EXPECT_NEAR(got.g, colour.g, c.tolerance);
        EXPECT_NEAR(got.b, colour.b, c.tolerance);

        // A photo with detail, cut in half: the decoder must notice the missing half.
        const std::string whole = file("detail-" + c.name);
        const std::string cut = file("cut-" + c.name);
        const vips::VImage detail = vips::VImage::gaussnoise(256, 256)
                                        .cast(VIPS_FORMAT_UCHAR)
                                        .colourspace(VIPS_INTERPRETATION_sRGB)
                                        .copy_memory();
        detail.write_to_file(whole.c_str());
        vx::test::writeTruncatedCopy(whole, cut, 0.5);
        auto damaged = loadImage(cut);
        EXPECT_FALSE(damaged) << "a truncated " << c.name << " loaded";
    }
}

// A phone photo: HEIC, turned by its container's orientation and in Display P3. It comes out
// upright, with the profile kept for the colour step.
TEST_F(ModernInputsTest, HeicWithOrientationAndP3Profile) {
    const std::string p = file("phone.heic");
    auto square = [](std::vector<double> colour) {
        return vips::VImage::black(20, 20, vips::VImage::option()->set("bands", 3)) + colour;
    };
    vips::VImage stored =
        square({255, 0, 0})
            .join(square({0, 0, 255}), VIPS_DIRECTION_HORIZONTAL)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    stored = stored.icc_transform("p3", vips::VImage::option()->set("input_profile", "srgb"))
                 .cast(VIPS_FORMAT_UCHAR);
    size_t length = 0;
    const void* profile = stored.get_blob(VIPS_META_ICC_NAME, &length);
    const auto* bytes = static_cast<const unsigned char*>(profile);
    vx::test::writeHeic(p, stored, 6, {bytes, bytes + length}); // shown turned clockwise

    auto header = readHeader(p);
    ASSERT_TRUE(header) << header.error();
    EXPECT_EQ(header->width, 20);
    EXPECT_EQ(header->height, 40);
    auto image = loadImage(p);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width(), 20);
    ASSERT_EQ(image->height(), 40);
    // The stored left (red) half is now on top.
    const auto top = vx::test::pixelAt(image.value(), 10, 5);
    const auto bottom = vx::test::pixelAt(image.value(), 10, 34);
    EXPECT_GT(top.r, 150);
    EXPECT_LT(top.b, 80);
    EXPECT_GT(bottom.b, 150);
    EXPECT_LT(bottom.r, 80);
    const vips::VImage& v = detail::ImageAccess::vips(image.value());
    ASSERT_TRUE(vips_image_get_typeof(v.get_image(), VIPS_META_ICC_NAME));
    size_t kept = 0;
    v.get_blob(VIPS_META_ICC_NAME, &kept);
    EXPECT_EQ(kept, length);
}
