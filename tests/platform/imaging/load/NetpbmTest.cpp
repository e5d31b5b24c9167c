#include "Fixtures.h"

#include "platform/imaging/Conversion.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/DecoderTable.h"
#include "platform/imaging/internal/NetpbmDecoder.h"
#include "platform/imaging/internal/PhotoSource.h"
#include "platform/imaging/internal/SafeFile.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace vx::imaging;

namespace {

class NetpbmTest : public vx::test::ImagingFileTest {};

std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

void append(std::vector<unsigned char>& bytes, const std::vector<unsigned char>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// A PFM of `values` (one or three per pixel), rows given top to bottom as the picture shows
// them and stored bottom to top as the format wants.
std::vector<unsigned char> pfm(bool colour, int width, int height, const std::vector<float>& values,
                               bool littleEndian) {
    std::vector<unsigned char> out =
        bytesOf(std::string(colour ? "PF" : "Pf") + "\n" + std::to_string(width) + " " +
                std::to_string(height) + "\n" + (littleEndian ? "-1.0" : "1.0") + "\n");
    const int rowSamples = width * (colour ? 3 : 1);
    for (int y = height - 1; y >= 0; --y) {
        for (int i = 0; i < rowSamples; ++i) {
            unsigned char b[4];
            std::memcpy(b, &values[std::size_t(y * rowSamples + i)], 4);
            if (!littleEndian)
                std::swap(b[0], b[3]), std::swap(b[1], b[2]);
            out.insert(out.end(), b, b + 4);
        }
    }
    return out;
}

} // namespace

// Headers with several comment lines (libvips 8.14 read them as 0 x 0 and gave a 1 x 1
// picture), every maximum value scaled to the full range, text and binary samples.
TEST_F(NetpbmTest, ReadsTheHeadersSizeAndScalesEveryMaximumValue) {
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
        int width, height;
        vx::test::Rgb first, last; // top left, bottom right on the 8-bit scale
    };
    const std::string comments = "# written by a scanner\n# second line\n#third\n";
    std::vector<unsigned char> p5 = bytesOf("P5\n" + comments + "3 2\n" + comments + "255\n");
    append(p5, {0, 50, 100, 150, 200, 250});
    std::vector<unsigned char> p6 = bytesOf("P6 # inline\n2 1 # size\n10\n");
    append(p6, {10, 5, 0, 1, 2, 3});
    std::vector<unsigned char> p5wide = bytesOf("P5\n2 1\n1023\n");
    append(p5wide, {0x03, 0xff, 0x02, 0x00}); // 1023, 512
    std::vector<unsigned char> p6wide = bytesOf("P6\n1 1\n65535\n");
    append(p6wide, {0xff, 0xff, 0x80, 0x80, 0x00, 0x01}); // big-endian samples
    std::vector<unsigned char> p5over = bytesOf("P5\n2 1\n10\n");
    append(p5over, {5, 200}); // a sample above the maximum counts as the maximum
    std::vector<unsigned char> p4 = bytesOf("P4\n#c\n#c\n10 2\n");
    append(p4, {0x80, 0x00, 0x00, 0x40}); // black top left and bottom right
    const std::vector<Case> cases = {
        {"comments.pgm", p5, 3, 2, {0, 0, 0}, {250, 250, 250}},
        {"inline.ppm", p6, 2, 1, {255, 128, 0}, {26, 51, 77}},
        {"ten-bit.pgm", p5wide, 2, 1, {255, 255, 255}, {128, 128, 128}},
        {"bitmap.pbm", p4, 10, 2, {0, 0, 0}, {0, 0, 0}},
        {"sixteen.ppm", p6wide, 1, 1, {255, 128, 0}, {255, 128, 0}},
        {"over.pgm", p5over, 2, 1, {128, 128, 128}, {255, 255, 255}},
        {"one.pgm", bytesOf("P2\n# a\n# b\n2 1\n1\n1 0\n"), 2, 1, {255, 255, 255}, {0, 0, 0}},
        {"twelve.ppm", bytesOf("P3\n1 1\n4095\n4095 2048 0\n"), 1, 1, {255, 128, 0}, {255, 128, 0}},
        {"text.pbm", bytesOf("P1\n# x\n# y\n3 1\n100\n"), 3, 1, {0, 0, 0}, {255, 255, 255}},
        {"sixteen.pgm", bytesOf("P2\n1 1\n65535\n32896\n"), 1, 1, {128, 128, 128}, {128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        vx::test::writeBytes(p, c.bytes);
        auto header = readHeader(p);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->format, "pnm");
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        auto image = loadImage(p);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width(), c.width);
        ASSERT_EQ(image->height(), c.height);
        const auto first = vx::test::pixelAt(image.value(), 0, 0);
        const auto last = vx::test::pixelAt(image.value(), c.width - 1, c.height - 1);
        EXPECT_EQ(first.r, c.first.r);
        EXPECT_EQ(first.g, c.first.g);
        EXPECT_EQ(first.b, c.first.b);
        EXPECT_EQ(last.r, c.last.r);
        EXPECT_EQ(last.g, c.last.g);
        EXPECT_EQ(last.b, c.last.b);
    }
}

// PFM holds linear light from 0 to 1: it comes out at full range in 8-bit sRGB (it came out
// black), in both byte orders, its bottom row stored first.
TEST_F(NetpbmTest, FloatMapsToTheOutputsRange) {
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
    };
    const std::vector<Case> cases = {
        {"colour-le.pfm", pfm(true, 1, 2, {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.2140f}, true)},
        {"colour-be.pfm", pfm(true, 1, 2, {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.2140f}, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        vx::test::writeBytes(p, c.bytes);
        auto image = loadImage(p);
        ASSERT_TRUE(image) << image.error();
        auto rgb = convertDepth(image.value(), PixelDepth::Rgb24);
        ASSERT_TRUE(rgb) << rgb.error();
        const auto top = vx::test::pixelAt(rgb.value(), 0, 0);
        const auto bottom = vx::test::pixelAt(rgb.value(), 0, 1);
        EXPECT_EQ(top.r, 255);
        EXPECT_NEAR(top.g, 188, 1);
        EXPECT_EQ(top.b, 0);
        EXPECT_EQ(bottom.r, 0);
        EXPECT_NEAR(bottom.b, 128, 1);
    }
    const std::string grey = file("grey.pfm");
    vx::test::writeBytes(grey, pfm(false, 2, 1, {0.5f, -3.0f}, true));
    auto image = loadImage(grey);
    ASSERT_TRUE(image) << image.error();
    auto rgb = convertDepth(image.value(), PixelDepth::Grey8);
    ASSERT_TRUE(rgb) << rgb.error();
    EXPECT_NEAR(vx::test::pixelAt(rgb.value(), 0, 0).r, 188, 1);
    EXPECT_EQ(vx::test::pixelAt(rgb.value(), 1, 0).r, 0); // negative light is none
}

// Binary maps of 8-bit samples at the full range are read as they are stored (no second copy):
// exactly what decoding gives, and only when every sample is there.
TEST_F(NetpbmTest, FullRangeBinaryMapsAreTheirOwnPixels) {
    using namespace vx::imaging::detail;
    struct Case {
        std::string name;
        std::string bytes;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"colour with a comment", "P6\n# c\n2 1\n255\n\x01\x02\x03\xfd\xfe\xff", true},
        {"grey with bytes after", "P5 2 2 255\nabcdXY", true},
        {"cut short", "P5\n2 2\n255\nabc", false},
        {"another maximum", "P5\n1 1\n254\nx", false},
        {"sixteen bits", "P6\n1 1\n65535\nabcdef", false},
        {"text samples", "P2\n1 1\n255\n7\n", false},
        {"bitmap", "P4\n8 1\n\x0f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = bytesOf(c.bytes);
        DecodedPixels layout;
        ASSERT_EQ(netpbmStoredAsDecoded(bytes, &layout), c.stored);
        if (!c.stored)
            continue;
        const auto decoded = decodeNetpbm(bytes, 1u << 20);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        const DecodedPixels& p = decoded.value;
        EXPECT_EQ(layout.width, p.width);
        EXPECT_EQ(layout.height, p.height);
        EXPECT_EQ(layout.bands, p.bands);
        EXPECT_EQ(layout.sample, p.sample);
        ASSERT_LE(layout.offset + p.data.size(), bytes.size());
        EXPECT_TRUE(std::equal(p.data.begin(), p.data.end(), bytes.begin() + layout.offset));
    }
}

TEST_F(NetpbmTest, DamagedFilesFailWithTheReason) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"short.pgm", std::string("P5\n4 4\n255\n") + std::string(15, 'x'), "ends before"},
        {"short-text.ppm", "P3\n2 1\n255\n1 2 3 4 5\n", "ends before"},
        {"short.pfm", "PF\n2 2\n-1.0\n\x01\x02", "ends before"},
        {"no-size.pgm", "P5\n# only comments\n", "picture size"},
        {"zero.pgm", "P5\n0 0\n255\n", "no picture size"},
        {"max-zero.pgm", "P2\n1 1\n0\n0\n", "maximum value"},
        {"max-big.pgm", "P2\n1 1\n65536\n0\n", "maximum value"},
        {"bad-scale.pfm", "PF\n1 1\nabc\n", "scale"},
        {"huge.ppm", "P6\n2000000000 2000000000\n255\n", "over the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        vx::test::writeText(p, c.bytes);
        auto image = loadImage(p);
        ASSERT_FALSE(image);
        EXPECT_NE(image.error().find(p), std::string::npos) << image.error();
        EXPECT_NE(image.error().find(c.reason), std::string::npos) << image.error();
    }
}

// The general guard: a libvips loader that only warns about the size (its Netpbm reader on a
// header with several comment lines) gives a failure with that reason, not a 1 x 1 picture.
TEST_F(NetpbmTest, ALoaderThatWarnsAboutTheSizeFails) {
    const std::string p = file("comments.pgm");
    vx::test::writeText(p, "P5\n# one\n# two\n# three\n4 4\n255\n" + std::string(16, 'x'));
    auto opened = detail::SafeFile::open(p);
    ASSERT_TRUE(opened) << opened.error();
    const detail::NativeLoader* ppm = detail::nativeLoaderByClass("VipsForeignLoadPpmSource");
    ASSERT_NE(ppm, nullptr);
    auto header = detail::openNativeHeader(p, detail::sourceFor(opened.value()), *ppm, 0, 72.0);
    ASSERT_FALSE(header) << header->width() << " x " << header->height();
    EXPECT_NE(header.error().find("size check"), std::string::npos) << header.error();
    EXPECT_NE(header.error().find("width"), std::string::npos) << header.error();
}
