// BMP rows are padded to four bytes and stored bottom to top: every width must come back with
// exactly its pixels, as ImageMagick reads them.

#include "WriteTestSupport.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/Writers.h"

namespace vx::test {
namespace {

using vips::VImage;

class BmpTest : public WriteTest, public ::testing::WithParamInterface<int> {};

TEST_P(BmpTest, RoundTripsExactlyAtEveryPadding) {
    const int width = GetParam();
    const int height = 70; // more rows than one written batch
    VImage xy = VImage::xyz(width, height);
    VImage picture =
        (xy[0] * 5 + xy[1]).bandjoin(xy[1] * 3).bandjoin(xy[0] * xy[1]) +
        VImage::gaussnoise(width, height, VImage::option()->set("sigma", 30)->set("mean", 0));
    picture = picture.cast(VIPS_FORMAT_UCHAR)
                  .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const std::string source = file("source.tif");
    picture.tiffsave(source.c_str());
    auto image = imaging::loadImage(source);
    ASSERT_TRUE(image.ok()) << image.error();

    const std::string out = file("out.bmp");
    ASSERT_TRUE(imaging::writeImage(image.value(), out, imaging::OutputFormat::Bmp).ok());
    const std::string copy = file("copy.ppm");
    run("convert " + quoted(out) + " " + quoted(copy));
    const VImage back = readBack(copy);
    ASSERT_EQ(back.width(), width);
    ASSERT_EQ(back.height(), height);
    EXPECT_EQ((back.cast(VIPS_FORMAT_INT) - picture.cast(VIPS_FORMAT_INT)).abs().max(), 0);
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(bytesOf(out).size(), 54 + stride * height);
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpTest, ::testing::Values(1, 2, 3, 4, 37, 257));

} // namespace
} // namespace vx::test
