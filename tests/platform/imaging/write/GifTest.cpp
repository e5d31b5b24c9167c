// A GIF holds 256 colours: the palette and dithering must still keep a photo close to its
// source (PSNR above a floor), for one picture and for a document of frames.

#include "WriteTestSupport.h"

#include "platform/imaging/GifDocument.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Writers.h"

#include <cmath>

namespace vx::test {
namespace {

using vips::VImage;

// PSNR of the first three bands of a against b.
double psnr(const VImage& a, const VImage& b) {
    const VImage d = a.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT) -
                     b.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT);
    const double mse = (d * d).avg();
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct GifCase {
    const char* label;
    double noise;   // grain of the photo
    double floorDb; // some 2 dB under what is reached; a plain 6x6x6 colour cube gets ~25
};

const GifCase kCases[] = {{"smooth", 0, 36}, {"grainy", 12, 33}};

class GifTest : public WriteTest, public ::testing::WithParamInterface<GifCase> {
protected:
    VImage scene() const {
        const GifCase& c = GetParam();
        VImage xy = VImage::xyz(240, 160);
        VImage x = xy[0];
        VImage y = xy[1];
        // Sky to ground, a warm sun disc and skin-like mid tones: many close colours.
        VImage sun = (((x - 170).pow(2) + (y - 50).pow(2)).pow(0.5) < 30).ifthenelse(60, 0);
        VImage r = x * 0.5 + y * 0.6 + sun + 20;
        VImage g = x * 0.3 + y * 0.5 + sun * 0.8 + 30;
        VImage b = 220 - y * 0.9 + x * 0.1;
        VImage rgb = r.bandjoin(g).bandjoin(b);
        if (c.noise > 0)
            rgb = rgb + VImage::gaussnoise(240, 160,
                                           VImage::option()->set("sigma", c.noise)->set("mean", 0));
        return rgb.cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    }
    imaging::Image loaded(const VImage& picture) const {
        const std::string source = file("scene.tif");
        picture.tiffsave(source.c_str());
        auto image = imaging::loadImage(source);
        EXPECT_TRUE(image.ok()) << image.error();
        return image.ok() ? image.value() : imaging::Image();
    }
};

TEST_P(GifTest, OnePictureStaysCloseToItsSource) {
    const VImage picture = scene();
    const std::string out = file("out.gif");
    ASSERT_TRUE(imaging::writeImage(loaded(picture), out, imaging::OutputFormat::Gif).ok());
    EXPECT_GE(psnr(readBack(out), picture), GetParam().floorDb);
}

TEST_P(GifTest, EveryFrameStaysCloseToItsSource) {
    const VImage picture = scene();
    const VImage flipped = picture.flip(VIPS_DIRECTION_HORIZONTAL);
    imaging::GifDocument document(loaded(picture));
    document.addFrame(loaded(flipped));
    const std::string out = file("frames.gif");
    ASSERT_TRUE(document.write(out).ok());
    const VImage back = readBack(out, true);
    ASSERT_EQ(back.height(), 2 * picture.height());
    EXPECT_GE(psnr(back.crop(0, 0, 240, 160), picture), GetParam().floorDb);
    EXPECT_GE(psnr(back.crop(0, 160, 240, 160), flipped), GetParam().floorDb);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GifTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vx::test
