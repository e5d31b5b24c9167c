#include "Fixtures.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/ImageAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vx::imaging;
using vx::test::Rgb;

namespace {

class PhotoCdTest : public vx::test::ImagingFileTest {
protected:
    void TearDown() override {
        setPixelLimit(kDefaultPixelLimit);
        ImagingFileTest::TearDown();
    }
};

constexpr int kBaseWidth = 768;
constexpr int kBaseHeight = 512;
constexpr std::size_t kSector = 0x800;

// Six patches, three across and two down the upright picture, in colours Photo CD can hold.
const Rgb kChart[6] = {{200, 80, 60},   {60, 150, 90},   {70, 90, 180},
                       {128, 128, 128}, {235, 225, 200}, {30, 35, 40}};

int patchAt(int x, int y, int width, int height) {
    return x * 3 / width + 3 * (y * 2 / height);
}

// The stored byte nearest to a value.
unsigned char quantise(double v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// An image pac holding the Base resolution of the chart, coded into PhotoYCC by the inverse
// of Kodak's display conversion (luma 1.3584 per step; chroma 1, blue minus luma, 2.2179 per
// step around 156; chroma 2, red minus luma, 1.8215 per step around 137), chroma sampled once
// per 2 x 2 pixels. `turn` is the header's: the stored picture is the upright one turned so
// that a quarter counter-clockwise (1), a half (2) or a quarter clockwise (3) makes it upright.
std::vector<unsigned char> photoCdPac(int turn, int resolutionBits = 0) {
    const bool quarter = turn % 2 == 1;
    const int uprightW = quarter ? kBaseHeight : kBaseWidth;
    const int uprightH = quarter ? kBaseWidth : kBaseHeight;
    const auto stored = [&](int sx, int sy) {
        int ux = sx, uy = sy;
        if (turn == 1) {
            ux = sy;
            uy = kBaseWidth - 1 - sx;
        } else if (turn == 2) {
            ux = kBaseWidth - 1 - sx;
            uy = kBaseHeight - 1 - sy;
        } else if (turn == 3) {
            ux = kBaseHeight - 1 - sy;
            uy = sx;
        }
        return kChart[patchAt(ux, uy, uprightW, uprightH)];
    };
    const auto luma = [](Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };

    std::vector<unsigned char> pac(96 * kSector, 0);
    const char info[] = "PCD_IPI";
    std::copy(info, info + 7, pac.begin() + kSector);
    pac[kSector + 0x602] = static_cast<unsigned char>(turn | (resolutionBits << 2));
    // Base: per pair of rows, both rows' luma, then a row of each chroma at half width.
    for (int y = 0; y < kBaseHeight; y += 2) {
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < kBaseWidth; ++x)
                pac.push_back(quantise(luma(stored(x, y + row)) / 1.3584));
        std::vector<unsigned char> c1, c2;
        for (int x = 0; x < kBaseWidth; x += 2) {
            double b = 0, r = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Rgb c = stored(x + dx, y + dy);
                    b += (c.b - luma(c)) / 4;
                    r += (c.r - luma(c)) / 4;
                }
            c1.push_back(quantise(b / 2.2179 + 156));
            c2.push_back(quantise(r / 1.8215 + 137));
        }
        pac.insert(pac.end(), c1.begin(), c1.end());
        pac.insert(pac.end(), c2.begin(), c2.end());
    }
    pac.resize(pac.size() + kSector, 0);
    return pac;
}

// The mean colour of a 41 x 41 square around (cx, cy), away from the patch edges where the
// chroma of two patches meets.
Rgb meanAround(const Image& image, int cx, int cy) {
    const vips::VImage& v = detail::ImageAccess::vips(image);
    const vips::VImage square = v.extract_area(cx - 20, cy - 20, 41, 41);
    std::vector<double> mean;
    for (int band = 0; band < 3; ++band)
        mean.push_back(square.extract_band(band).avg());
    return {int(std::lround(mean[0])), int(std::lround(mean[1])), int(std::lround(mean[2]))};
}

void expectChart(const Image& image) {
    for (int i = 0; i < 6; ++i) {
        const int cx = (2 * (i % 3) + 1) * image.width() / 6;
        const int cy = (2 * (i / 3) + 1) * image.height() / 4;
        const Rgb got = meanAround(image, cx, cy);
        SCOPED_TRACE("patch " + std::to_string(i));
        EXPECT_NEAR(got.r, kChart[i].r, 2);
        EXPECT_NEAR(got.g, kChart[i].g, 2);
        EXPECT_NEAR(got.b, kChart[i].b, 2);
    }
}

} // namespace

// Every turn the header can name: the picture comes out upright at the Base size (portrait
// for the quarter turns), its colours within two levels of the chart that was coded, and the
// header reader agrees on the size.
TEST_F(PhotoCdTest, ChartReadsUprightInItsColours) {
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const std::string p = file("chart" + std::to_string(turn) + ".pcd");
        vx::test::writeBytes(p, photoCdPac(turn));
        const bool portrait = turn % 2 == 1;
        const int w = portrait ? kBaseHeight : kBaseWidth;
        const int h = portrait ? kBaseWidth : kBaseHeight;
        auto header = readHeader(p);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->format, "pcd");
        EXPECT_EQ(header->width, w);
        EXPECT_EQ(header->height, h);
        auto image = loadImage(p);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width(), w);
        ASSERT_EQ(image->height(), h);
        expectChart(image.value());
    }
}

// ImageMagick's own Photo CD writer stores a portrait photo turned onto its side with the
// turn in the header: it comes back portrait, the top half on top. (That writer codes its
// colours on its own scale, so only which half is which is compared.)
TEST_F(PhotoCdTest, PortraitWrittenByImageMagickComesBackUpright) {
    const std::string p = file("portrait.pcd");
    {
        ASSERT_EQ(VIPS_INIT("vellumix-tests"), 0);
        vips::VImage top = vips::VImage::black(kBaseHeight, kBaseWidth / 2,
                                               vips::VImage::option()->set("bands", 3))
                               .linear({1, 1, 1}, {200, 40, 40});
        vips::VImage bottom = vips::VImage::black(kBaseHeight, kBaseWidth / 2,
                                                  vips::VImage::option()->set("bands", 3))
                                  .linear({1, 1, 1}, {40, 40, 200});
        top.join(bottom, VIPS_DIRECTION_VERTICAL)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .magicksave(p.c_str(), vips::VImage::option()->set("format", "PCD"));
    }
    auto image = loadImage(p);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width(), kBaseHeight);
    ASSERT_EQ(image->height(), kBaseWidth);
    const Rgb top = meanAround(image.value(), kBaseHeight / 2, kBaseWidth / 4);
    const Rgb bottom = meanAround(image.value(), kBaseHeight / 2, 3 * kBaseWidth / 4);
    EXPECT_GT(top.r, top.b + 100);
    EXPECT_GT(bottom.b, bottom.r + 100);
}

// Damaged and foreign files fail with a reason that names the file, never as a partly
// filled picture.
TEST_F(PhotoCdTest, DamagedOrForeignFilesFail) {
    const std::vector<unsigned char> whole = photoCdPac(0);
    struct Case {
        const char* name;
        std::function<std::vector<unsigned char>()> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"cut.pcd",
         [&] {
             return std::vector<unsigned char>(whole.begin(),
                                               whole.begin() + 96 * kSector + 200000);
         },
         "end-of-file"},
        {"header-only.pcd",
         [&] { return std::vector<unsigned char>(whole.begin(), whole.begin() + 5000); },
         "ends inside its header"},
        // The header promises 16 Base, the file holds Base only.
        {"promises-more.pcd", [] { return photoCdPac(0, 2); }, ""},
        {"text.pcd", [] { return std::vector<unsigned char>(9000, 'x'); }, "PCD_IPI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        vx::test::writeBytes(p, c.bytes());
        auto image = loadImage(p);
        ASSERT_FALSE(image) << image->width() << " x " << image->height();
        EXPECT_NE(image.error().find(c.name), std::string::npos) << image.error();
        EXPECT_NE(image.error().find(c.reason), std::string::npos) << image.error();
    }
}

// The pixel limit holds before the pac is unpacked.
TEST_F(PhotoCdTest, PixelLimitHoldsBeforeDecoding) {
    const std::string p = file("chart.pcd");
    vx::test::writeBytes(p, photoCdPac(0));
    setPixelLimit(kBaseWidth * kBaseHeight - 1);
    auto image = loadImage(p);
    ASSERT_FALSE(image);
    EXPECT_NE(image.error().find("over the limit"), std::string::npos) << image.error();
}
