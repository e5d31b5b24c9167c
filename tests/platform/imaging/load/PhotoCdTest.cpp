#include "Fixtures.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/ImageAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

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

// Bits written most significant first, as the Photo CD coder reads them.
class BitWriter {
public:
    void put(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            current_ = static_cast<unsigned char>(current_ << 1 | ((value >> i) & 1));
            if (++used_ == 8) {
                bytes_.push_back(current_);
                current_ = 0;
                used_ = 0;
            }
        }
    }
    std::vector<unsigned char> take() {
        if (used_ > 0)
            put(0, 8 - used_);
        return std::move(bytes_);
    }

private:
    std::vector<unsigned char> bytes_;
    unsigned char current_ = 0;
    int used_ = 0;
};

// The Huffman-coded luma residuals of one resolution above Base, as a pac stores them: a
// sector of code tables (one for 4 Base, one per plane for 16 Base), then for every luma row a
// sync (23 ones and a zero), a 16-bit header with the plane and the row, and one code per
// pixel; a last header names the row after the picture. Every pixel gets `delta` through the
// one code, "10". Appended to the pac in whole sectors.
void appendResidualPass(std::vector<unsigned char>& pac, int columns, int rows, int delta) {
    const bool sixteenBase = columns > 1536;
    for (int table = 0; table < (sixteenBase ? 3 : 1); ++table)
        pac.insert(pac.end(), {0 /* one entry */, 1 /* of two bits */, 0x80, 0x00 /* "10" */,
                               static_cast<unsigned char>(delta)});
    pac.resize((pac.size() + kSector - 1) / kSector * kSector, 0);
    BitWriter w;
    const auto header = [&w](int row) {
        w.put(0xfffffe, 24);
        w.put(unsigned(row >> 7) & 0x3f, 8); // plane 0: luma
        w.put(unsigned(row & 0x7f) << 1, 8);
    };
    for (int row = 0; row < rows; ++row) {
        header(row);
        for (int x = 0; x < columns; ++x)
            w.put(0b10, 2);
    }
    header(rows);
    const std::vector<unsigned char> data = w.take();
    pac.insert(pac.end(), data.begin(), data.end());
    // The reader looks one byte past the last header and reads whole sectors.
    pac.resize((pac.size() + 1 + kSector - 1) / kSector * kSector, 0);
}

// An image pac of the chart, coded into PhotoYCC by the inverse of Kodak's display conversion
// (luma 1.3584 per step; chroma 1, blue minus luma, 2.2179 per step around 156; chroma 2, red
// minus luma, 1.8215 per step around 137), chroma sampled once per 2 x 2 pixels. `turn` is
// the header's: the stored picture is the upright one turned so that a quarter
// counter-clockwise (1), a half (2) or a quarter clockwise (3) makes it upright.
// `resolutionBits` names the highest resolution (0 Base, 1 4 Base, 2 16 Base); when
// `codeResolution` is set, the pac holds those resolutions as residuals of +10 luma steps each
// over a Base darker by as much, so only a reader that applies them all gets the chart.
std::vector<unsigned char> photoCdPac(int turn, int resolutionBits = 0,
                                      bool codeResolution = true) {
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
    constexpr int kStep = 10;
    const int passes = codeResolution ? resolutionBits : 0;

    std::vector<unsigned char> pac(96 * kSector, 0);
    const char info[] = "PCD_IPI";
    std::copy(info, info + 7, pac.begin() + kSector);
    pac[kSector + 0x602] = static_cast<unsigned char>(turn | (resolutionBits << 2));
    // Base: per pair of rows, both rows' luma, then a row of each chroma at half width.
    for (int y = 0; y < kBaseHeight; y += 2) {
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < kBaseWidth; ++x)
                pac.push_back(quantise(luma(stored(x, y + row)) / 1.3584 - kStep * passes));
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
    if (passes >= 1) {
        // 4 Base follows four sectors after Base; 16 Base twelve sectors after 4 Base.
        pac.resize(pac.size() + 4 * kSector, 0);
        appendResidualPass(pac, 2 * kBaseWidth, 2 * kBaseHeight, kStep);
        if (passes >= 2) {
            pac.resize(pac.size() + 12 * kSector, 0);
            appendResidualPass(pac, 4 * kBaseWidth, 4 * kBaseHeight, kStep);
        }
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

// A pac holding 4 Base or 16 Base is read at that resolution, its residuals applied over the
// Base picture, upright.
TEST_F(PhotoCdTest, LargestResolutionIsRead) {
    struct Case {
        int resolutionBits, turn, width, height;
    };
    const Case cases[] = {{1, 0, 1536, 1024}, {2, 0, 3072, 2048}, {2, 1, 2048, 3072}};
    for (const Case& c : cases) {
        const std::string name =
            "master" + std::to_string(c.resolutionBits) + std::to_string(c.turn) + ".pcd";
        SCOPED_TRACE(name);
        const std::string p = file(name);
        vx::test::writeBytes(p, photoCdPac(c.turn, c.resolutionBits));
        auto header = readHeader(p);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        auto image = loadImage(p);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width(), c.width);
        ASSERT_EQ(image->height(), c.height);
        expectChart(image.value());
    }
}

// The batch reads several photos at once: pacs decoded on four threads at the same time (the
// first of them starting ImageMagick) each come out whole and upright.
TEST_F(PhotoCdTest, PacsDecodeAtOnceOnSeveralThreads) {
    std::vector<std::string> paths;
    for (int turn = 0; turn < 4; ++turn) {
        paths.push_back(file("at-once" + std::to_string(turn) + ".pcd"));
        vx::test::writeBytes(paths.back(), photoCdPac(turn));
    }
    std::vector<Result<Image>> images(paths.size(), Status::failure("not run"));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < paths.size(); ++i)
        threads.emplace_back([&, i] { images[i] = loadImage(paths[i]); });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        ASSERT_TRUE(images[i]) << images[i].error();
        EXPECT_EQ(images[i]->width(), i % 2 ? kBaseHeight : kBaseWidth);
        expectChart(images[i].value());
    }
}

// ImageMagick's own Photo CD writer stores a portrait photo turned a quarter clockwise onto
// its side, with the turn in the header (as the chart above does for turn 1): it comes back
// portrait. That writer codes its colours on a scale of its own (grey 128 is stored as 141),
// so only the hue is compared.
TEST_F(PhotoCdTest, PortraitWrittenByImageMagickComesBackPortrait) {
    const std::string p = file("portrait.pcd");
    vx::test::writeThroughMagick(p, kBaseHeight, kBaseWidth, {200, 40, 40}, "PCD");
    auto header = readHeader(p);
    ASSERT_TRUE(header) << header.error();
    EXPECT_EQ(header->width, kBaseHeight);
    EXPECT_EQ(header->height, kBaseWidth);
    auto image = loadImage(p);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width(), kBaseHeight);
    ASSERT_EQ(image->height(), kBaseWidth);
    const Rgb centre = meanAround(image.value(), kBaseHeight / 2, kBaseWidth / 2);
    EXPECT_GT(centre.r, centre.g + 100);
    EXPECT_GT(centre.r, centre.b + 100);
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
        {"promises-more.pcd", [] { return photoCdPac(0, 2, false); }, ""},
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
