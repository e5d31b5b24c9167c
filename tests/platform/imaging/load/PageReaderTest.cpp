#include "Fixtures.h"
#include "support/TempDir.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/PageReader.h"
#include "platform/imaging/Pages.h"
#include "platform/imaging/Pixels.h"
#include "platform/imaging/TiffDocument.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vips/vips8>

using namespace vx::imaging;

namespace {

class PageReaderTest : public vx::test::ImagingFileTest {};

// Pages of different sizes, written by our own TIFF writer at the given depth.
void writeMixedTiff(const std::string& path, const std::string& scratch, PixelDepth depth) {
    const int sizes[][2] = {{40, 30}, {17, 61}, {64, 64}, {3, 5}};
    auto doc = TiffDocument::create(path, TiffOptions{.depth = depth});
    ASSERT_TRUE(doc) << doc.error();
    for (const auto& size : sizes) {
        vx::test::writePhoto(scratch, size[0], size[1]);
        auto page = loadImage(scratch);
        ASSERT_TRUE(page) << page.error();
        ASSERT_TRUE(doc->append(page.value()));
    }
    ASSERT_TRUE(doc->finish());
}

} // namespace

// Every page read through one opened reader is the page that loadImage gives for its number,
// whatever the kind of document, and the page count is that of the header.
TEST_F(PageReaderTest, EachPageEqualsThePageLoadedByNumber) {
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
    };
    const std::vector<vx::test::Rgb> colours = {
        {200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {90, 90, 90}, {250, 250, 0}};
    const std::vector<Case> cases = {
        {"pages.tif",
         [&](const std::string& p) { vx::test::writeMultiPageTiff(p, 32, 24, colours); }},
        {"mixed.tif",
         [&](const std::string& p) { writeMixedTiff(p, file("scratch.png"), PixelDepth::Rgb24); }},
        {"palette.tif",
         [&](const std::string& p) {
             writeMixedTiff(p, file("scratch.png"), PixelDepth::Palette8);
         }},
        {"big.tif",
         [&](const std::string& p) {
             // A BigTIFF (8-byte offsets) of six 16-bit pages, from libvips' own writer.
             vx::test::writePhoto(file("tall.png"), 20, 6 * 10);
             vips::VImage tall = vips::VImage::new_from_file(file("tall.png").c_str())
                                     .cast(VIPS_FORMAT_USHORT)
                                     .copy(vips::VImage::option()->set("interpretation",
                                                                       VIPS_INTERPRETATION_RGB16));
             tall.tiffsave(p.c_str(),
                           vips::VImage::option()
                               ->set("bigtiff", true)
                               ->set("page_height", 10)
                               ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE));
         }},
        {"frames.gif",
         [&](const std::string& p) { vx::test::writeAnimatedGif(p, 16, 12, colours); }},
        {"pages.pdf",
         [](const std::string& p) {
             vx::test::writePdf(p, {{72, 72}, {144, 36}, {50, 100}}, "", "", "", "", "");
         }},
        // One page: read from the document parsed for its header, as longer ones are.
        {"one.pdf",
         [](const std::string& p) {
             vx::test::writePdf(p, {{90, 60}}, "", "", "", "", "");
         }},
        {"single.jpg", [](const std::string& p) { vx::test::writePhoto(p, 30, 20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        c.make(p);
        auto count = pageCount(p);
        ASSERT_TRUE(count) << count.error();
        auto reader = PageReader::open(p);
        ASSERT_TRUE(reader) << reader.error();
        EXPECT_EQ(reader->pageCount(), count.value());
        for (bool sequential : {false, true}) {
            // Backwards as well as forwards: a page does not depend on the one read before.
            for (int k = count.value(); k >= 1; --k) {
                SCOPED_TRACE("page " + std::to_string(k) + (sequential ? " on demand" : ""));
                const LoadOptions options{.page = k, .sequential = sequential};
                auto expected = loadImage(p, options);
                auto page = reader->load(options);
                ASSERT_TRUE(expected) << expected.error();
                ASSERT_TRUE(page) << page.error();
                EXPECT_EQ(page->width(), expected->width());
                EXPECT_EQ(page->height(), expected->height());
                EXPECT_EQ(page->bands(), expected->bands());
                EXPECT_EQ(page->bitsPerSample(), expected->bitsPerSample());
                EXPECT_EQ(vx::test::rgbaBytesOf(page), vx::test::rgbaBytesOf(expected));
            }
        }
        auto beyond = reader->load(LoadOptions{.page = count.value() + 1});
        ASSERT_FALSE(beyond);
        EXPECT_NE(beyond.error().find(": page: "), std::string::npos) << beyond.error();
    }
}

// The reader reads the file it opened: a file put in its place afterwards is not read, and the
// reader says it is no longer current.
TEST_F(PageReaderTest, ReadsTheFileItOpened) {
    const std::string p = file("doc.tif");
    vx::test::writeMultiPageTiff(p, 8, 8, {{255, 0, 0}, {0, 255, 0}});
    auto reader = PageReader::open(p);
    ASSERT_TRUE(reader) << reader.error();
    EXPECT_TRUE(reader->stillCurrent());
    const std::string other = file("other.tif");
    vx::test::writeMultiPageTiff(other, 8, 8, {{0, 0, 255}, {0, 0, 255}, {0, 0, 255}});
    ASSERT_EQ(std::rename(other.c_str(), p.c_str()), 0);
    EXPECT_FALSE(reader->stillCurrent());
    auto page = reader->load(LoadOptions{.page = 2});
    ASSERT_TRUE(page) << page.error();
    const vx::test::Rgb px = vx::test::pixelAt(page.value(), 4, 4);
    EXPECT_EQ(px.g, 255);
    EXPECT_EQ(px.b, 0);
}

// Damaged TIFFs (bytes changed anywhere, directories included) never crash the reader, keep the
// header's page count, and any page both ways read is the same page.
TEST_F(PageReaderTest, DamagedTiffsAgreeWithPagesLoadedByNumber) {
    const std::string whole = file("whole.tif");
    vx::test::writeMultiPageTiff(whole, 8, 6, {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}});
    const auto bytes = vx::test::readBytes(whole);
    std::mt19937 random(20261213);
    for (int variant = 0; variant < 60; ++variant) {
        SCOPED_TRACE("variant " + std::to_string(variant));
        auto damaged = bytes;
        for (int i = 0; i < 3; ++i) {
            const std::size_t at = 8 + random() % (damaged.size() - 8);
            damaged[at] = static_cast<unsigned char>(random());
        }
        const std::string p = file("damaged.tif");
        vx::test::writeBytes(p, damaged);
        auto count = pageCount(p);
        auto reader = PageReader::open(p);
        ASSERT_EQ(bool(reader), bool(count));
        if (!reader)
            continue;
        EXPECT_EQ(reader->pageCount(), count.value());
        for (int k = 1; k <= reader->pageCount(); ++k) {
            auto page = reader->load(LoadOptions{.page = k});
            auto expected = loadImage(p, LoadOptions{.page = k});
            if (page && expected) {
                EXPECT_EQ(vx::test::rgbaBytesOf(page), vx::test::rgbaBytesOf(expected))
                    << "page " << k;
            } else if (!page) {
                EXPECT_EQ(page.error().rfind(p + ": ", 0), 0u) << page.error();
            }
        }
    }
}
