#include "Fixtures.h"

#include "platform/imaging/Loader.h"

#include <gtest/gtest.h>

using namespace vx::imaging;

namespace {

class Jbig2Test : public vx::test::ImagingFileTest {};

} // namespace

// A bi-level scan as JBIG2 (through jbig2dec): its page size from the header, black where
// the page is black; a file cut short fails instead of giving a white page.
TEST_F(Jbig2Test, PageReadsAndACutFileFails) {
    for (const char* name : {"scan.jb2", "scan.jbig2"}) {
        SCOPED_TRACE(name);
        const std::string p = file(name);
        vx::test::writeJbig2(p, 70, 30, {10, 5, 20, 10});
        auto header = readHeader(p);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->format, "jbig2");
        EXPECT_EQ(header->width, 70);
        EXPECT_EQ(header->height, 30);
        auto image = loadImage(p);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width(), 70);
        ASSERT_EQ(image->height(), 30);
        EXPECT_EQ(vx::test::pixelAt(image.value(), 10, 5).r, 0);
        EXPECT_EQ(vx::test::pixelAt(image.value(), 29, 14).r, 0);
        EXPECT_EQ(vx::test::pixelAt(image.value(), 30, 14).r, 255);
        EXPECT_EQ(vx::test::pixelAt(image.value(), 2, 2).r, 255);
        EXPECT_EQ(vx::test::pixelAt(image.value(), 69, 29).r, 255);
    }
    const std::string whole = file("whole.jb2");
    vx::test::writeJbig2(whole, 70, 30, {10, 5, 20, 10});
    const std::string cut = file("cut.jb2");
    vx::test::writeTruncatedCopy(whole, cut, 0.6);
    auto image = loadImage(cut);
    ASSERT_FALSE(image);
    EXPECT_NE(image.error().find("cut.jb2"), std::string::npos) << image.error();
}
