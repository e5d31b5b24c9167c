// The quick JPEG header read that chooses the decoding scale and the batch's memory estimate:
// the same size and orientation libvips reads, from any byte order, and nothing made up from a
// damaged or foreign EXIF block.

#include "Fixtures.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/JpegHeader.h"
#include "platform/imaging/internal/SafeFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vx::imaging;

namespace {

class JpegHeaderTest : public vx::test::ImagingFileTest {};

// "Exif\0\0", a TIFF header in the byte order given and a first directory holding `entries`
// (tag, type, count, value), in that order.
struct Entry {
    unsigned tag, type, count, value;
};
std::vector<unsigned char> exifBlock(bool bigEndian, const std::vector<Entry>& entries) {
    std::vector<unsigned char> b = {'E', 'x', 'i', 'f', 0, 0};
    const auto put = [&](unsigned v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * (bigEndian ? bytes - 1 - i : i))));
    };
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    put(42, 2);
    put(8, 4);
    put(unsigned(entries.size()), 2);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(e.count, 4);
        put(e.value, 2); // a SHORT sits in the first two bytes of the value field
        put(0, 2);
    }
    put(0, 4);
    return b;
}

} // namespace

TEST(JpegHeader, OrientationFromTheFirstDirectory) {
    struct Case {
        const char* label;
        std::vector<unsigned char> block;
        int orientation;
    };
    const std::vector<Case> cases = {
        {"Intel order", exifBlock(false, {{0x010F, 2, 4, 0}, {0x0112, 3, 1, 6}}), 6},
        {"Motorola order", exifBlock(true, {{0x0112, 3, 1, 8}}), 8},
        {"none", exifBlock(false, {{0x010F, 2, 4, 0}}), 0},
        {"out of range", exifBlock(false, {{0x0112, 3, 1, 9}}), 0},
        {"zero", exifBlock(false, {{0x0112, 3, 1, 0}}), 0},
        {"not a SHORT", exifBlock(false, {{0x0112, 4, 1, 6}}), 0},
        {"no value", exifBlock(false, {{0x0112, 3, 0, 6}}), 0},
        {"not TIFF", {'E', 'x', 'i', 'f', 0, 0, 'X', 'X', 42, 0, 8, 0, 0, 0}, 0},
        {"too short", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(detail::exifOrientation(c.block.data(), c.block.size()), c.orientation);
    }
    // Cut anywhere, the block gives no orientation rather than reading past its end.
    const std::vector<unsigned char> whole =
        exifBlock(false, {{0x010F, 2, 4, 0}, {0x0100, 3, 1, 5}, {0x0112, 3, 1, 6}});
    for (std::size_t size = 0; size < whole.size() - 4 - 2; ++size)
        EXPECT_EQ(detail::exifOrientation(whole.data(), size), 0) << size;
}

// Size and orientation as libvips reads them, for every orientation.
TEST_F(JpegHeaderTest, SizeAndOrientationAsLibvipsReadsThem) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string p = file("o" + std::to_string(orientation) + ".jpg");
        vx::test::writeOrientedJpeg(p, 120, 70, orientation);
        auto opened = detail::SafeFile::open(p);
        ASSERT_TRUE(opened) << opened.error();
        const auto header = detail::readJpegHeader(opened.value());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->width, 120);
        EXPECT_EQ(header->height, 70);
        EXPECT_EQ(header->orientation, orientation);
        const vips::VImage byVips = vips::VImage::new_from_file(p.c_str());
        EXPECT_EQ(byVips.get_int(VIPS_META_ORIENTATION), orientation);
        auto read = readHeader(p);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->width, byVips.width());
        EXPECT_EQ(read->height, byVips.height());
        EXPECT_EQ(read->format, "jpeg");
        EXPECT_EQ(read->pages, 1);
    }
}

// A file cut before its frame header has no quick header; reading it fails as before.
TEST_F(JpegHeaderTest, TruncatedFileHasNoHeader) {
    const std::string whole = file("whole.jpg");
    vx::test::writePhoto(whole, 64, 48);
    std::vector<unsigned char> bytes = vx::test::readBytes(whole);
    bytes.resize(20);
    const std::string cut = file("cut.jpg");
    vx::test::writeBytes(cut, bytes);
    auto opened = detail::SafeFile::open(cut);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_FALSE(detail::readJpegHeader(opened.value()));
    EXPECT_FALSE(readHeader(cut));
}
