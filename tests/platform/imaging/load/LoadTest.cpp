#include "Fixtures.h"
#include "support/TempDir.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/Pages.h"
#include "platform/imaging/Writers.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>

using namespace vx::imaging;
using vx::test::Rgb;

namespace {

class LoadTest : public vx::test::ImagingFileTest {};

void expectColour(const Image& image, int x, int y, Rgb expected, int tolerance) {
    const Rgb got = vx::test::pixelAt(image, x, y);
    EXPECT_NEAR(got.r, expected.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, expected.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, expected.b, tolerance) << "at " << x << "," << y;
}

} // namespace

// One file per decoder family; each must come back at its size with its colour.
TEST_F(LoadTest, ReadsEveryDecoderFamily) {
    const Rgb colour{200, 40, 90};
    struct Case {
        std::string name;
        std::string format;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"solid.jpg", "jpeg", 6},   {"solid.png", "png", 0},    {"solid.tif", "tiff", 0},
        {"solid.webp", "webp", 8},  {"solid.ppm", "pnm", 0},    {"solid.jp2", "jp2k", 3},
        {"solid.hdr", "hdr", 3},    {"solid.bmp", "magick", 0}, {"solid.tga", "magick", 0},
        {"solid.pcx", "magick", 0}, {"solid.dng", "raw", 30},   {"solid.exr", "exr", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name);
        if (c.format == "magick")
            vx::test::writeThroughMagick(p, 32, 24, colour, c.name.substr(c.name.size() - 3));
        else if (c.format == "exr")
            vx::test::writeExr(p, 32, 24, 0.5f, 0.25f, 0.125f);
        else if (c.format == "raw")
            vx::test::writeLinearDng(p, 32, 24, colour);
        else
            vx::test::writeSolid(p, 32, 24, colour);

        auto header = readHeader(p);
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->format, c.format);
        EXPECT_EQ(header->width, 32);
        EXPECT_EQ(header->height, 24);
        EXPECT_EQ(header->pages, 1);

        auto image = loadImage(p);
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width(), 32);
        EXPECT_EQ(image->height(), 24);
        if (c.format != "raw" && c.format != "hdr" && c.format != "exr")
            expectColour(image.value(), 16, 12, colour, c.tolerance);
    }
}

TEST_F(LoadTest, CameraRawIsDevelopedByLibRaw) {
    const std::string p = file("linear.dng");
    vx::test::writeLinearDng(p, 32, 20, {128, 128, 128});
    auto image = loadImage(p);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width(), 32);
    EXPECT_EQ(image->height(), 20);
    EXPECT_EQ(image->bands(), 3);
    EXPECT_EQ(image->bitsPerSample(), 16);
    // A neutral grey stays neutral after white balance and colour conversion.
    const Rgb grey = vx::test::pixelAt(image.value(), 16, 10);
    EXPECT_NEAR(grey.r, grey.g, 8);
    EXPECT_NEAR(grey.b, grey.g, 8);
    EXPECT_GT(grey.g, 20);
}

// Content decides; a photo with the wrong extension still loads, a raw extension on a JPEG
// falls back to the JPEG decoder.
TEST_F(LoadTest, ContentDecidesOverExtension) {
    for (const std::string name : {"really-a-png.jpg", "really-a-png.nef", "really-a-png.tga",
                                   "really-a-png.hdr", "no-extension"}) {
        SCOPED_TRACE(name);
        vx::test::writeSolid(file("x.png"), 10, 6, {1, 2, 3});
        ASSERT_EQ(std::rename(file("x.png").c_str(), file(name).c_str()), 0);
        auto image = loadImage(file(name));
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width(), 10);
        auto header = readHeader(file(name));
        ASSERT_TRUE(header) << header.error();
        EXPECT_EQ(header->format, "png");
    }
}

TEST_F(LoadTest, ExifOrientationIsAppliedAndReset) {
    const std::string p = file("rotated.jpg");
    vx::test::writeOrientedJpeg(p, 40, 20, 6); // shown turned 90 degrees clockwise
    for (bool sequential : {false, true}) {
        SCOPED_TRACE(sequential ? "sequential" : "random access");
        auto image = loadImage(p, LoadOptions{.sequential = sequential});
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width(), 20);
        EXPECT_EQ(image->height(), 40);
        // The stored left (red) half is now on top, the right (blue) half at the bottom.
        expectColour(image.value(), 10, 5, {255, 0, 0}, 40);
        expectColour(image.value(), 10, 34, {0, 0, 255}, 40);

        // Upright now: saved and read again, nothing turns it a second time.
        const std::string out = file(sequential ? "out-seq.jpg" : "out.jpg");
        ASSERT_TRUE(writeImage(image.value(), out, OutputFormat::Jpeg));
        auto again = loadImage(out);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->width(), 20);
        EXPECT_EQ(again->height(), 40);
        expectColour(again.value(), 10, 5, {255, 0, 0}, 40);
    }
}

TEST_F(LoadTest, PagesOfTiffGifAndPdf) {
    const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    const std::string tif = file("pages.tif");
    const std::string gif = file("frames.gif");
    const std::string pdf = file("document.pdf");
    const std::string jpg = file("single.jpg");
    vx::test::writeMultiPageTiff(tif, 30, 20, {colours.begin(), colours.begin() + 3});
    vx::test::writeAnimatedGif(gif, 30, 20, colours);
    vx::test::writePdf(pdf, {{144, 72}, {72, 216}}, "T", "A", "S", "K", "C");
    vx::test::writePhoto(jpg, 30, 20);

    struct Case {
        std::string path;
        int pages;
    };
    for (const Case& c : {Case{tif, 3}, Case{gif, 4}, Case{pdf, 2}, Case{jpg, 1}}) {
        SCOPED_TRACE(c.path);
        auto count = pageCount(c.path);
        ASSERT_TRUE(count) << count.error();
        EXPECT_EQ(count.value(), c.pages);
        auto beyond = loadImage(c.path, LoadOptions{.page = c.pages + 1});
        EXPECT_FALSE(beyond);
    }

    for (int page = 1; page <= 3; ++page) {
        auto image = loadImage(tif, LoadOptions{.page = page});
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->height(), 20);
        expectColour(image.value(), 15, 10, colours[page - 1], 0);
    }
    for (int frame = 1; frame <= 4; ++frame) {
        auto image = loadImage(gif, LoadOptions{.page = frame});
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width(), 30);
        EXPECT_EQ(image->height(), 20);
        expectColour(image.value(), 15, 10, colours[frame - 1], 0);
    }
    // Pages of their own size, rendered at 110 DPI: 144 x 72 pt is 220 x 110 pixels.
    auto first = loadImage(pdf, LoadOptions{.page = 1});
    auto second = loadImage(pdf, LoadOptions{.page = 2});
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(first->width(), 220);
    EXPECT_EQ(first->height(), 110);
    EXPECT_EQ(second->width(), 110);
    EXPECT_EQ(second->height(), 330);
    EXPECT_NEAR(first->xResolution(), 110.0, 0.01);
}

TEST_F(LoadTest, PdfDocumentInformation) {
    const std::string pdf = file("info.pdf");
    vx::test::writePdf(pdf, {{100, 100}}, "Harbour at dawn", "Ann Example", "Boats", "sea, morning",
                       "Test writer");
    auto info = pdfDocumentInfo(pdf);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->title, "Harbour at dawn");
    EXPECT_EQ(info->author, "Ann Example");
    EXPECT_EQ(info->subject, "Boats");
    EXPECT_EQ(info->keywords, "sea, morning");
    EXPECT_EQ(info->creator, "Test writer");

    const std::string jpg = file("photo.jpg");
    vx::test::writePhoto(jpg, 8, 8);
    EXPECT_FALSE(pdfDocumentInfo(jpg));
}

TEST_F(LoadTest, SequentialLoadDecodesOnDemand) {
    const std::string p = file("photo.jpg");
    vx::test::writePhoto(p, 300, 200);
    auto image = loadImage(p, LoadOptions{.sequential = true});
    ASSERT_TRUE(image) << image.error();
    // The photo stays open for reading, but no program started meanwhile inherits it.
    int openCopies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) != std::filesystem::path(p))
            continue;
        ++openCopies;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    }
    EXPECT_GE(openCopies, 1);
    // The source may go (the batch replaces it by rename) while the image is still read.
    ASSERT_EQ(std::remove(p.c_str()), 0);
    auto decoded = materialize(image.value());
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width(), 300);
}

// A file name is only a name: libvips' "[option]" syntax in it is not interpreted.
TEST_F(LoadTest, BracketsInTheNameAreJustCharacters) {
    const std::string p = file("x.jpg[shrink=2]");
    vx::test::writePhoto(file("x.jpg"), 64, 48);
    ASSERT_EQ(std::rename(file("x.jpg").c_str(), p.c_str()), 0);
    auto image = loadImage(p);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width(), 64);
    EXPECT_EQ(image->height(), 48);
}

TEST_F(LoadTest, PixelLimitIsOneSetting) {
    const std::string p = file("photo.png");
    vx::test::writePhoto(p, 64, 48);
    EXPECT_EQ(pixelLimit(), kDefaultPixelLimit);
    setPixelLimit(64 * 48 - 1);
    auto refused = loadImage(p);
    setPixelLimit(64 * 48);
    auto accepted = loadImage(p);
    setPixelLimit(kDefaultPixelLimit);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("size check"), std::string::npos) << refused.error();
    EXPECT_TRUE(accepted) << accepted.error();
}
