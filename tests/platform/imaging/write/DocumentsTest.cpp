// Multi-frame GIF, multi-page TIFF and multi-page PDF documents.

#include "WriteTestSupport.h"

#include "platform/imaging/GifDocument.h"
#include "platform/imaging/PdfDocument.h"
#include "platform/imaging/TiffDocument.h"
#include "platform/imaging/Writers.h"

#include <filesystem>
#include <fstream>

namespace vx::test {
namespace {

using namespace vx::imaging;

// Shares WriteTest's folder helpers: names() lists what is left in the test folder, so each test
// can check that only the finished document remains and no temporary file stays behind.
class Documents : public WriteTest {};

// The sizes pdfinfo gives the first pages, in points.
void expectPageSizes(const std::string& pdfinfo, const std::vector<PageSize>& sizes) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const PageSize page = pageSizeOf(pdfinfo, "Page    " + std::to_string(i + 1) + " size:");
        // A hundredth of a point absorbs the rounding in the sizes pdfinfo prints; only as many
        // pages as there are sizes are checked.
        EXPECT_NEAR(page.width, sizes[i].width, 0.01) << "page " << i + 1;
        EXPECT_NEAR(page.height, sizes[i].height, 0.01) << "page " << i + 1;
    }
}

TEST_F(Documents, GifFramesDelaysAndEndlessLoop) {
    // Both delays go through the same steps, and each pass removes its file so that names() sees
    // only the new one.
    for (int delay : {10, 2}) {
        SCOPED_TRACE(delay);
        GifDocument gif(photo(40, 30));
        for (int i = 1; i < 4; ++i)
            gif.addFrame(photo(40, 30, i % 2 == 1));
        ASSERT_EQ(gif.frameCount(), 4);
        // This overrides every frame's delay, including the first frame's, which came from the
        // constructor.
        gif.setAllFrameDelays(delay);
        gif.setLoopCount(0);
        const std::string out = file("anim.gif");
        const Status written = gif.write(out);
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(names(), std::vector<std::string>{"anim.gif"});

        std::string delays;
        for (int i = 0; i < 4; ++i)
            delays += std::to_string(delay) + " ";
        // %T prints each frame's delay followed by a space, so four frames at 10 read "10 10 10 10
        // ".
        EXPECT_EQ(run("identify -format '%T ' " + quoted(out)), delays);
        // The application extension that makes viewers repeat: loop count 0 is endless.
        const std::string bytes = bytesOf(out);
        // The match includes the 0x03 sub-block length and the 0x01 id, so the loop count starts
        // 13 bytes in: 11 characters of NETSCAPE2.0 plus those two bytes.
        const size_t netscape = bytes.find("NETSCAPE2.0\x03\x01");
        ASSERT_NE(netscape, std::string::npos);
        // The count is a little-endian 16-bit value, so zero is two zero bytes.
        EXPECT_EQ(bytes.substr(netscape + 13, 2), std::string("\0\0", 2));
        const vips::VImage back = readBack(out, true);
        EXPECT_EQ(back.get_int("n-pages"), 4);
        EXPECT_EQ(back.get_int("loop"), 0) << "endless";
        std::filesystem::remove(out);
    }
}

TEST_F(Documents, GifFramesOfDifferentSizesShareTheLargestCanvas) {
    // A 40 x 30 frame and a 20 x 50 frame: the shared canvas takes the larger of each dimension,
    // 40 x 50.
    GifDocument gif(photo(40, 30));
    gif.addFrame(photo(20, 50));
    // Frame indexes count from 0, so 1 is the second frame and 2 is past the end.
    ASSERT_TRUE(gif.setFrameDelay(1, 25).ok());
    EXPECT_FALSE(gif.setFrameDelay(2, 25).ok()) << "there is no third frame";
    gif.setLoopCount(3);
    const std::string out = file("mixed.gif");
    ASSERT_TRUE(gif.write(out).ok());
    const vips::VImage back = readBack(out, true);
    EXPECT_EQ(back.width(), 40);
    // libvips stacks the frames, and page-height is the height of one frame, here the canvas
    // height of 50.
    EXPECT_EQ(back.get_int("page-height"), 50);
    EXPECT_EQ(back.get_int("loop"), 3);
    const std::string bytes = bytesOf(out);
    const size_t netscape = bytes.find("NETSCAPE2.0\x03\x01");
    ASSERT_NE(netscape, std::string::npos);
    // Three plays: the first and two repeats, which is what the extension counts.
    EXPECT_EQ(bytes.substr(netscape + 13, 2), std::string("\2\0", 2));
    // Only frame 1 was given a delay; frame 0 keeps 0.
    EXPECT_EQ(run("identify -format '%T ' " + quoted(out)), "0 25 ");
}

TEST_F(Documents, TiffPagesWithEachCompression) {
    struct Case {
        TiffOptions options;
        const char* scheme;
    };
    // Each depth is paired with a compression that can store it; the CCITT schemes get Mono1
    // because they refuse 24 bpp.
    const Case cases[] = {
        {{PixelDepth::Rgb24, TiffCompression::Lzw, 75}, "LZW"},
        {{PixelDepth::Palette8, TiffCompression::Rle, 75}, "PackBits"},
        {{PixelDepth::Rgb24, TiffCompression::Jpeg, 60}, "JPEG"},
        {{PixelDepth::Mono1, TiffCompression::Fax3, 75}, "CCITT Group 3"},
        {{PixelDepth::Mono1, TiffCompression::Fax4, 75}, "CCITT Group 4"},
        {{PixelDepth::Argb32, TiffCompression::None, 75}, "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        const std::string out = file("pages.tif");
        auto document = TiffDocument::create(out, c.options);
        ASSERT_TRUE(document.ok()) << document.error();
        // Three pages of different sizes, the second one portrait, so the check below can see that
        // a page keeps its own size.
        for (auto [w, h] : {std::pair{40, 30}, {30, 40}, {64, 16}}) {
            const Status appended = document->append(photo(w, h));
            ASSERT_TRUE(appended.ok()) << appended.error();
        }
        // Pages go to a temporary file until finish(), so the final path must not exist yet.
        EXPECT_FALSE(std::filesystem::exists(out)) << "nothing at the path before finish";
        const Status finished = document->finish();
        ASSERT_TRUE(finished.ok()) << finished.error();
        EXPECT_EQ(names(), std::vector<std::string>{"pages.tif"});

        const std::string info = run("tiffinfo " + quoted(out));
        size_t directories = 0;
        // Each match is counted once: at moves one past the match before the next find.
        for (size_t at = 0; (at = info.find("TIFF Directory at offset", at)) != std::string::npos;
             ++at)
            ++directories;
        EXPECT_EQ(directories, 3u) << info;
        EXPECT_TRUE(contains(info, std::string("Compression Scheme: ") + c.scheme)) << info;
        EXPECT_TRUE(contains(info, "Image Width: 30 Image Length: 40")) << "page 2 keeps its size";
        EXPECT_EQ(readBack(out).get_int("n-pages"), 3);
        std::filesystem::remove(out);
    }
}

TEST_F(Documents, PdfPagesTakeTheirOwnImageSizeAndTheInformationTexts) {
    // The five texts fill, in order, the Title, Author, Subject, Keywords and Creator entries
    // checked below.
    const PdfInfo info{"Holiday", "Ann Example", "Beach", "sea, sand", "Vellumix Pro"};
    const std::string out = file("album.pdf");
    auto pdf = PdfDocument::begin(out, info, 80);
    ASSERT_TRUE(pdf.ok()) << pdf.error();
    Image first = photo(220, 110);
    first.setResolution(110, 110);
    Image second = photo(110, 330, true);
    second.setResolution(110, 110);
    // addImage numbers the images from 1 in the order they are added; placedSize and drawImage
    // take these numbers.
    ASSERT_EQ(pdf->addImage(first).value(), 1);
    ASSERT_EQ(pdf->addImage(second).value(), 2);
    for (int n = 1; n <= 2; ++n) {
        // The size in points at the image's resolution: 220 pixels at 110 dpi is 2 inches, so 144
        // points.
        auto size = pdf->placedSize(n);
        ASSERT_TRUE(size.ok());
        // The page size is set before startPage, and the image is drawn from the origin at its
        // placed size, so it fills the page exactly.
        ASSERT_TRUE(pdf->setPageSize(size->width, size->height).ok());
        ASSERT_TRUE(pdf->startPage().ok());
        ASSERT_TRUE(pdf->drawImage(n, 0, 0, size->width, size->height).ok());
        ASSERT_TRUE(pdf->endPage().ok());
    }
    // After endPage, drawing needs another startPage; an image number past those added fails as
    // well.
    EXPECT_FALSE(pdf->drawImage(1, 0, 0, 10, 10).ok()) << "no page started";
    EXPECT_FALSE(pdf->placedSize(3).ok());
    EXPECT_FALSE(std::filesystem::exists(out));
    const Status finished = pdf->finish();
    ASSERT_TRUE(finished.ok()) << finished.error();
    EXPECT_EQ(names(), std::vector<std::string>{"album.pdf"});

    const std::string text = run("pdfinfo -f 1 -l 2 " + quoted(out));
    EXPECT_TRUE(contains(text, "Pages:           2")) << text;
    // 220 x 110 and 110 x 330 pixels at 110 dpi
    expectPageSizes(text, {{144, 72}, {72, 216}});
    for (const char* line :
         {"Title:           Holiday", "Author:          Ann Example", "Subject:         Beach",
          "Keywords:        sea, sand", "Creator:         Vellumix Pro"})
        EXPECT_TRUE(contains(text, line)) << line << "\n" << text;

    // Each page image is embedded as the JPEG it was encoded to, not re-compressed.
    const std::string images = run("pdfimages -list " + quoted(out));
    // pdfimages -list prints two header lines and one line per image, so four newlines mean
    // exactly two embedded images.
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 4) << images; // 2 header lines
    EXPECT_TRUE(contains(images, "220   110  rgb     3   8  jpeg")) << images;
    EXPECT_TRUE(contains(images, "110   330  rgb     3   8  jpeg")) << images;
}

TEST_F(Documents, PdfImageQualityChangesTheFileSize) {
    size_t sizes[2] = {};
    const Image image = photo(200, 150);
    for (int i = 0; i < 2; ++i) {
        EncodeOptions options;
        options.pdfQuality = i == 0 ? 10 : 95;
        const std::string out = file("q" + std::to_string(i) + ".pdf");
        ASSERT_TRUE(writeImage(image, out, OutputFormat::Pdf, options).ok());
        sizes[i] = bytesOf(out).size();
    }
    // At quality 10, the same 200 x 150 photo must take less than half the bytes it takes at
    // quality 95.
    EXPECT_LT(sizes[0] * 2, sizes[1]);
}

TEST_F(Documents, PdfOfAGreyPictureEmbedsAGreyJpeg) {
    // After the Grey8 conversion the picture has one band, which pdfimages should list as a
    // one-component gray JPEG.
    auto grey = convertDepth(photo(30, 20), PixelDepth::Grey8);
    ASSERT_TRUE(grey.ok());
    const std::string out = file("grey.pdf");
    ASSERT_TRUE(writeImage(grey.value(), out, OutputFormat::Pdf).ok());
    const std::string images = run("pdfimages -list " + quoted(out));
    EXPECT_TRUE(contains(images, "30    20  gray    1   8  jpeg")) << images;
}

// A document dropped before it is finished leaves nothing, and an older file at its path
// stays as it was.
TEST_F(Documents, UnfinishedDocumentsLeaveNoFile) {
    const std::string old = file("old.tif");
    std::ofstream(old) << "previous contents";
    {
        auto tiff = TiffDocument::create(old, {});
        ASSERT_TRUE(tiff.ok());
        // Each document is dropped at the end of this block without finish or write: the TIFF has
        // one page, the PDF has a page started but not ended, and the GIF has one frame.
        ASSERT_TRUE(tiff->append(photo(20, 20)).ok());
        auto pdf = PdfDocument::begin(file("new.pdf"), {}, 75);
        ASSERT_TRUE(pdf.ok());
        ASSERT_TRUE(pdf->addImage(photo(20, 20)).ok());
        ASSERT_TRUE(pdf->startPage().ok());
        ASSERT_TRUE(pdf->drawImage(1, 0, 0, 20, 20).ok());
        GifDocument gif(photo(20, 20));
        EXPECT_EQ(names().size(), 3u) << "two temporary files beside the old one";
    }
    EXPECT_EQ(names(), std::vector<std::string>{"old.tif"});
    EXPECT_EQ(bytesOf(old), "previous contents");

    // Finishing an empty document fails and leaves nothing.
    auto empty = TiffDocument::create(file("empty.tif"), {});
    ASSERT_TRUE(empty.ok());
    // A TIFF or PDF with no pages cannot be finished, and a default GifDocument has no frame to
    // write.
    EXPECT_FALSE(empty->finish().ok());
    auto emptyPdf = PdfDocument::begin(file("empty.pdf"), {}, 75);
    ASSERT_TRUE(emptyPdf.ok());
    EXPECT_FALSE(emptyPdf->finish().ok());
    EXPECT_FALSE(GifDocument().write(file("empty.gif")).ok());
    // Assigning empty documents drops the unfinished ones, which must remove their temporary
    // files.
    empty = TiffDocument();
    emptyPdf = PdfDocument();
    EXPECT_EQ(names(), std::vector<std::string>{"old.tif"});
}

// Every format's row begins a document exactly when the format holds pages; a document of two
// pictures of different sizes reads back as two pages, each of its own size, and a GIF's frames
// show for the delay of the options.
TEST_F(Documents, DocumentsBegunByTheFormatRow) {
    EncodeOptions options;
    options.gifFrameDelay = 7;
    // Walks every OutputFormat by its integer value, from 0 up to kOutputFormatCount.
    for (int i = 0; i < kOutputFormatCount; ++i) {
        const auto format = static_cast<OutputFormat>(i);
        SCOPED_TRACE(i);
        const std::string out = file("pages" + std::to_string(i));
        auto document = beginDocument(out, format, options);
        // beginDocument succeeds exactly for the formats that supports() marks MultiPage; a
        // refusal must leave no file.
        ASSERT_EQ(document.ok(), supports(format, Capability::MultiPage)) << document.error();
        if (!document.ok()) {
            EXPECT_TRUE(names().empty());
            continue;
        }
        ASSERT_TRUE(document.value()->append(photo(40, 30)).ok());
        ASSERT_TRUE(document.value()->append(photo(20, 50)).ok());
        EXPECT_FALSE(std::filesystem::exists(out)) << "nothing before the document is finished";
        const Status finished = document.value()->finish();
        ASSERT_TRUE(finished.ok()) << finished.error();
        if (format == OutputFormat::Pdf) {
            // Each page measures its picture at the picture's resolution (96 dpi here).
            const std::string text = run("pdfinfo -f 1 -l 2 " + quoted(out));
            EXPECT_TRUE(contains(text, "Pages:           2")) << text;
            // At 96 dpi, 40 x 30 pixels is 30 x 22.5 points (40 / 96 x 72), and 20 x 50 pixels is
            // 15 x 37.5 points.
            expectPageSizes(text, {{30, 22.5}, {15, 37.5}});
        } else if (format == OutputFormat::Gif) {
            // GIF frames share a canvas of the larger width and height, 40 x 50, while the other
            // formats keep each page's own size.
            EXPECT_EQ(run("identify -format '%w x %h;' " + quoted(out)), "40 x 50;40 x 50;")
                << "frames on the largest canvas";
            // The gifFrameDelay of 7 from the options applies to both frames.
            EXPECT_EQ(run("identify -format '%T ' " + quoted(out)), "7 7 ");
        } else {
            EXPECT_EQ(run("identify -format '%w x %h;' " + quoted(out)), "40 x 30;20 x 50;");
        }
        std::filesystem::remove(out);
    }
}

} // namespace
} // namespace vx::test
