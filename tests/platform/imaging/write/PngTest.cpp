// PNG is lossless: every pixel, alpha and the resolution come back exactly, for small, odd and
// noisy pictures (each row filter gets chosen somewhere), read by libvips and by ImageMagick.

#include "WriteTestSupport.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/Writers.h"

namespace vx::test {
namespace {

using imaging::OutputFormat;
using imaging::PixelDepth;
using vips::VImage;

// Each case sets the picture's size and whether it gets a fourth, alpha band and Gaussian grain of
// sigma 40 on top of the smooth ramps.
struct PngCase {
    const char* label;
    int width;
    int height;
    bool alpha;
    bool noise;
};

const PngCase kCases[] = {
    {"one pixel", 1, 1, false, false},       {"one row", 301, 1, false, true},
    {"odd width", 37, 5, true, false},       {"smooth", 120, 90, false, false},
    {"noisy colour", 257, 130, false, true}, {"noisy with alpha", 190, 141, true, true},
};

class PngTest : public WriteTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngTest, RoundTripsExactly) {
    const PngCase& c = GetParam();
    VImage xy = VImage::xyz(c.width, c.height);
    // Three ramps built from the pixel coordinates: red 7x+3y, green x·y, blue 11y, so
    // neighbouring pixels differ in every band and the values grow with the picture's size.
    VImage picture = (xy[0] * 7 + xy[1] * 3).bandjoin(xy[0] * xy[1]).bandjoin(xy[1] * 11);
    if (c.noise)
        picture = picture + VImage::gaussnoise(c.width, c.height,
                                               VImage::option()->set("sigma", 40)->set("mean", 0));
    if (c.alpha)
        picture = picture.bandjoin(xy[0] * 5 + 3);
    picture = picture.cast(VIPS_FORMAT_UCHAR)
                  .copy(VImage::option()
                            ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                            ->set("xres", 300 / 25.4)
                            ->set("yres", 150 / 25.4));
    // The picture goes through a TIFF and the project's loader, so the writer receives an
    // imaging::Image as it would from a real file.
    const std::string source = file("source.tif");
    picture.tiffsave(source.c_str());
    auto image = imaging::loadImage(source);
    ASSERT_TRUE(image.ok()) << image.error();

    imaging::EncodeOptions options;
    // The depth follows the band count: Argb32 for the four-band case and Rgb24 otherwise, which
    // the band check below relies on.
    options.pngDepth = c.alpha ? PixelDepth::Argb32 : PixelDepth::Rgb24;
    const std::string out = file("out.png");
    ASSERT_TRUE(imaging::writeImage(image.value(), out, OutputFormat::Png, options).ok());

    const VImage back = readBack(out);
    ASSERT_EQ(back.width(), c.width);
    ASSERT_EQ(back.height(), c.height);
    ASSERT_EQ(back.bands(), picture.bands());
    EXPECT_EQ(back.format(), VIPS_FORMAT_UCHAR);
    // Both sides are compared as ints, so a maximum absolute difference of 0 means every sample,
    // alpha included, is identical.
    EXPECT_EQ((back.cast(VIPS_FORMAT_INT) - picture.cast(VIPS_FORMAT_INT)).abs().max(), 0);
    // libvips keeps resolution in pixels per millimetre; times 25.4 gives dpi. Different values
    // across and down catch swapped axes.
    EXPECT_NEAR(back.xres() * 25.4, 300, 0.1);
    EXPECT_NEAR(back.yres() * 25.4, 150, 0.1);
    // A second, independent decoder checks the chunks and the compressed stream.
    EXPECT_EQ(run("identify -regard-warnings -format '%m %w %h' " + quoted(out)),
              "PNG " + std::to_string(c.width) + " " + std::to_string(c.height));
}

// Test names cannot hold spaces, so "one pixel" becomes "one_pixel".
INSTANTIATE_TEST_SUITE_P(Pictures, PngTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.label;
    for (char& ch : name)
        if (ch == ' ')
            ch = '_';
    return name;
});

} // namespace
} // namespace vx::test
