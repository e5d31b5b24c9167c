#include "Fixtures.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/ImageAccess.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <vips/vips8>

using namespace vx::imaging;

namespace {

class WideFloatTiffTest : public vx::test::ImagingFileTest {};

// The value a fixture stores at (x, y) in sample s: distinct per pixel and sample, inside 0..1
// and some above it (float pictures may hold highlights over white).
double sampleAt(int x, int y, int s) {
    return (x + 3 * y) / 40.0 * (s + 1) / 2.0;
}

// A TIFF of 64-bit float samples, written by libtiff as numerical tools write them: either
// every sample in its own plane or interleaved. Samples of 32 bits for the comparison.
void writeFloatTiff(const std::string& path, int width, int height, int samples, bool separate,
                    int bits = 64) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (samples == 2 || samples == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    const int planes = separate ? samples : 1;
    const int perRow = separate ? width : width * samples;
    std::vector<double> wide(perRow);
    std::vector<float> narrow(perRow);
    for (int plane = 0; plane < planes; ++plane) {
        for (int y = 0; y < height; ++y) {
            for (int i = 0; i < perRow; ++i) {
                const int x = separate ? i : i / samples;
                const int s = separate ? plane : i % samples;
                wide[i] = sampleAt(x, y, s);
                narrow[i] = float(wide[i]);
            }
            void* row = bits == 64 ? static_cast<void*>(wide.data()) : narrow.data();
            ASSERT_EQ(TIFFWriteScanline(tif, row, y, uint16_t(plane)), 1);
        }
    }
    TIFFClose(tif);
}

// Where the first directory of a classic little-endian TIFF lies.
std::uint32_t firstDirectoryAt(const std::string& path) {
    const std::vector<unsigned char> head = vx::test::readBytes(path);
    if (head.size() < 8)
        return 0;
    return head[4] | (head[5] << 8) | (head[6] << 16) | (std::uint32_t(head[7]) << 24);
}

} // namespace

// 64-bit float TIFFs load like the 32-bit float TIFF of the same values: same size, bands,
// colour space and samples, in both planar layouts, with or without alpha, and with the
// directory after pixels far beyond the file's first bytes (as libtiff writes it).
TEST_F(WideFloatTiffTest, LoadsLikeTheSameValuesInThirtyTwoBits) {
    struct Case {
        const char* name;
        int samples;
        bool separate;
        int width = 13;
        int height = 7;
    };
    const Case cases[] = {
        {"rgb-planes", 3, true},
        {"rgb-interleaved", 3, false},
        {"grey", 1, false},
        {"rgba-planes", 4, true},
        {"grey-alpha-planes", 2, true},
        {"rgb-directory-far", 3, true, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = c.width, height = c.height;
        const std::string wide = file(std::string(c.name) + "-64.tif");
        const std::string narrow = file(std::string(c.name) + "-32.tif");
        writeFloatTiff(wide, width, height, c.samples, c.separate);
        writeFloatTiff(narrow, width, height, c.samples, c.separate, 32);
        if (width > 100) {
            EXPECT_GT(firstDirectoryAt(wide), 64u * 1024u);
        }

        auto header = readHeader(wide);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->width, width);
        EXPECT_EQ(header->height, height);
        auto got = loadImage(wide);
        ASSERT_TRUE(got) << got.error();
        auto expected = loadImage(narrow);
        ASSERT_TRUE(expected) << expected.error();
        const vips::VImage& g = detail::ImageAccess::vips(got.value());
        const vips::VImage& e = detail::ImageAccess::vips(expected.value());
        ASSERT_EQ(g.width(), width);
        ASSERT_EQ(g.height(), height);
        ASSERT_EQ(g.bands(), e.bands());
        EXPECT_EQ(g.format(), e.format());
        EXPECT_EQ(g.interpretation(), e.interpretation());
        // Every sample as stored (the 32-bit file, read by libvips, only where it agrees: it
        // reads a grey and alpha pair of planes otherwise).
        const vips::VImage xy = vips::VImage::xyz(width, height);
        const vips::VImage base = (xy[0] + xy[1] * 3) / 40.0;
        vips::VImage stored = base * 0.5;
        for (int s = 1; s < c.samples; ++s)
            stored = stored.bandjoin(base * ((s + 1) / 2.0));
        EXPECT_LT(((g - stored).abs() / (stored.abs() + 1)).max(), 1e-6);
        if (c.samples != 2) {
            EXPECT_EQ((g - e).abs().max(), 0.0);
        }
    }
}

// A cut 64-bit float TIFF fails as unreadable; it is never a picture with missing rows.
TEST_F(WideFloatTiffTest, TruncatedFileFails) {
    const std::string whole = file("whole.tif");
    const std::string cut = file("cut.tif");
    writeFloatTiff(whole, 40, 30, 3, true);
    vx::test::writeTruncatedCopy(whole, cut, 0.5);
    EXPECT_FALSE(loadImage(cut));
}
