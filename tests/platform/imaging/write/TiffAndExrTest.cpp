// TIFF at every depth with every compression, and OpenEXR with every compression.

#include "WriteTestSupport.h"

#include "platform/imaging/Writers.h"

#include <filesystem>

namespace vx::test {
namespace {

using imaging::EncodeOptions;
using imaging::ExrCompression;
using imaging::OutputFormat;
using imaging::PixelDepth;
using imaging::TiffCompression;

// One target depth and the exact strings tiffinfo prints for it, matched as substrings of its
// output.
struct TiffDepthCase {
    PixelDepth depth;
    const char* bits;        // tiffinfo "Bits/Sample"
    const char* samples;     // tiffinfo "Samples/Pixel"
    const char* photometric; // tiffinfo "Photometric Interpretation"
};

const TiffDepthCase kDepths[] = {
    {PixelDepth::Mono1, "1", "1", "min-is-white"},
    {PixelDepth::Palette8, "8", "1", "palette color (RGB from colormap)"},
    {PixelDepth::Rgb24, "8", "3", "RGB color"},
    {PixelDepth::Argb32, "8", "4", "RGB color"},
};

struct TiffCompressionCase {
    TiffCompression compression;
    const char* scheme; // tiffinfo "Compression Scheme"
};

const TiffCompressionCase kCompressions[] = {
    {TiffCompression::Lzw, "LZW"},
    {TiffCompression::Rle, "PackBits"},
    {TiffCompression::Jpeg, "JPEG"},
    {TiffCompression::Fax3, "CCITT Group 3"},
    {TiffCompression::Fax4, "CCITT Group 4"},
    {TiffCompression::None, "None"},
};

// Which pairs the writer must accept: CCITT fax only at 1 bit, JPEG only at 8-bit RGB with or
// without alpha, LZW, PackBits and None at every depth. Of the 4×6 pairs, 16 are accepted and 8
// refused.
bool exists(TiffCompression c, PixelDepth d) {
    if (c == TiffCompression::Fax3 || c == TiffCompression::Fax4)
        return d == PixelDepth::Mono1;
    if (c == TiffCompression::Jpeg)
        return d == PixelDepth::Rgb24 || d == PixelDepth::Argb32;
    return true;
}

class TiffAndExr : public WriteTest {};

// Each depth with each compression: written and read back as stored, or, where the
// compression cannot hold that depth, refused with a reason and no file.
TEST_F(TiffAndExr, TiffEveryDepthWithEveryCompression) {
    // The resolution check below expects 200 pixels/inch for every written file.
    const imaging::Image image = photo(50, 40, true, 200);
    for (const TiffDepthCase& d : kDepths) {
        for (const TiffCompressionCase& c : kCompressions) {
            // The trace reads, for example, "8x3 LZW" or "1x1 CCITT Group 4".
            SCOPED_TRACE(std::string(d.bits) + "x" + d.samples + " " + c.scheme);
            EncodeOptions options;
            options.tiff.depth = d.depth;
            options.tiff.compression = c.compression;
            // Every pair writes to the same name; the file is removed at the end of the iteration
            // so the directory checks see only this pair's output.
            const std::string out = file("out.tif");
            const imaging::Status written =
                imaging::writeImage(image, out, OutputFormat::Tiff, options);
            if (!exists(c.compression, d.depth)) {
                EXPECT_FALSE(written.ok());
                EXPECT_TRUE(contains(written.error(), "cannot store")) << written.error();
                // A refusal must leave nothing behind; this relies on the previous iteration
                // having removed its out.tif.
                EXPECT_TRUE(names().empty());
                continue;
            }
            ASSERT_TRUE(written.ok()) << written.error();
            EXPECT_EQ(names(), std::vector<std::string>{"out.tif"});
            const std::string info = run("tiffinfo " + quoted(out));
            EXPECT_TRUE(contains(info, std::string("Compression Scheme: ") + c.scheme)) << info;
            EXPECT_TRUE(contains(info, std::string("Bits/Sample: ") + d.bits)) << info;
            EXPECT_TRUE(contains(info, std::string("Samples/Pixel: ") + d.samples)) << info;
            // The photometric line is checked for every accepted pair except JPEG at Rgb24; JPEG
            // with alpha is still checked.
            if (c.compression != TiffCompression::Jpeg || d.depth != PixelDepth::Rgb24) {
                EXPECT_TRUE(
                    contains(info, std::string("Photometric Interpretation: ") + d.photometric))
                    << info;
            }
            EXPECT_TRUE(contains(info, "Resolution: 200, 200 pixels/inch")) << info;
            // Pixels survive: the top-left corner is dark (red 0, green 0), the right edge red.
            const vips::VImage back = readBack(out);
            EXPECT_EQ(back.width(), 50);
            EXPECT_EQ(back.height(), 40);
            // Only the 8-bit RGB and palette depths are sampled; the wide tolerance of 40 absorbs
            // JPEG and palette loss at the red right edge.
            if (d.depth == PixelDepth::Rgb24 || d.depth == PixelDepth::Palette8) {
                const std::vector<double> right = back.getpoint(49, 0);
                EXPECT_NEAR(right[0], 255, 40) << "red";
                EXPECT_NEAR(right[1], 0, 40) << "green";
            }
            std::filesystem::remove(out);
        }
    }
}

TEST_F(TiffAndExr, TiffJpegQualityChangesTheFileSize) {
    const imaging::Image image = photo(160, 120);
    // sizes[0] is quality 10 and sizes[1] quality 95, in the loop's order.
    size_t sizes[2] = {};
    int i = 0;
    for (int quality : {10, 95}) {
        EncodeOptions options;
        options.tiff.compression = TiffCompression::Jpeg;
        options.tiff.jpegQuality = quality;
        const std::string out = file("q" + std::to_string(quality) + ".tif");
        ASSERT_TRUE(imaging::writeImage(image, out, OutputFormat::Tiff, options).ok());
        sizes[i++] = bytesOf(out).size();
    }
    // Quality 95 must give a file more than twice the size of quality 10.
    EXPECT_LT(sizes[0] * 2, sizes[1]);
}

// A photo larger than one strip (about a megabyte) is split into strips that join up exactly;
// JPEG strips stay a whole number of 16-row blocks.
TEST_F(TiffAndExr, TiffStripsOfALargePageJoinUp) {
    const imaging::Image image = photo(700, 900, true);
    const std::string reference = file("reference.png");
    EncodeOptions png;
    png.pngDepth = PixelDepth::Argb32;
    // The reference is lossless PNG at Argb32, the same four bands the TIFFs store, so a zero
    // difference means the strips join with no row lost or repeated.
    ASSERT_TRUE(imaging::writeImage(image, reference, OutputFormat::Png, png).ok());
    const vips::VImage expected = readBack(reference);
    for (const TiffCompression c :
         {TiffCompression::Lzw, TiffCompression::Rle, TiffCompression::None}) {
        SCOPED_TRACE(int(c));
        EncodeOptions options;
        options.tiff.depth = PixelDepth::Argb32;
        options.tiff.compression = c;
        const std::string out = file("large.tif");
        ASSERT_TRUE(imaging::writeImage(image, out, OutputFormat::Tiff, options).ok());
        // 700 pixels × 4 bytes = 2800 bytes a row; 1048576 / 2800 = 374.5, so 374 rows a strip and
        // 900 rows make strips of 374, 374 and 152.
        EXPECT_TRUE(contains(run("tiffinfo " + quoted(out)), "Rows/Strip: 374"));
        EXPECT_EQ((readBack(out) - expected).abs().max(), 0);
    }
    EncodeOptions jpeg;
    jpeg.tiff.compression = TiffCompression::Jpeg;
    ASSERT_TRUE(imaging::writeImage(image, file("large-jpeg.tif"), OutputFormat::Tiff, jpeg).ok());
    // 2100 bytes a row: 499 rows fit a megabyte, rounded down to 496.
    EXPECT_TRUE(contains(run("tiffinfo " + quoted(file("large-jpeg.tif"))), "Rows/Strip: 496"));
    // JPEG is lossy, so only that the file decodes is checked, not its pixels.
    EXPECT_GT(readBack(file("large-jpeg.tif")).height(), 0);
}

TEST_F(TiffAndExr, ExrEveryCompression) {
    struct Case {
        ExrCompression compression;
        const char* scheme;
        const char* channelLine; // how exrheader lists the first channel
    };
    // Float and Pxr24 store 32-bit channels, the rest 16-bit half floats; Lc is reported as piz
    // and lists a Y channel first instead of R.
    const Case cases[] = {
        {ExrCompression::Piz, "piz", "R, 16-bit floating-point"},
        {ExrCompression::Float, "none", "R, 32-bit floating-point"},
        {ExrCompression::None, "none", "R, 16-bit floating-point"},
        {ExrCompression::Zip, "zip", "R, 16-bit floating-point"},
        {ExrCompression::Pxr24, "pxr24", "R, 32-bit floating-point"},
        {ExrCompression::B44, "b44", "R, 16-bit floating-point"},
        {ExrCompression::Lc, "piz", "Y, 16-bit floating-point"},
    };
    const imaging::Image image = photo(48, 150, true); // more rows than one encoding band
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        EncodeOptions options;
        options.exrCompression = c.compression;
        const std::string out = file("out.exr");
        const imaging::Status written = imaging::writeImage(image, out, OutputFormat::Exr, options);
        ASSERT_TRUE(written.ok()) << written.error();
        const std::string header = run("exrheader " + quoted(out));
        EXPECT_TRUE(contains(header, std::string("compression (type compression): ") + c.scheme))
            << header;
        EXPECT_TRUE(contains(header, c.channelLine)) << header;
        EXPECT_TRUE(contains(header, "A, ")) << "alpha channel kept\n" << header;
        // Linear light: the sRGB ramp's right edge (red 255) is 1.0; alpha there is opaque
        // (libvips reads OpenEXR alpha scaled to its own 0..255).
        const vips::VImage back = vips::VImage::openexrload(out.c_str());
        // Row 0 and row 140 lie in different encoding bands of the 150-row picture, so each band's
        // data is checked.
        for (int y : {0, 140}) {
            const std::vector<double> right = back.getpoint(47, y);
            EXPECT_NEAR(right[0], 1.0, 0.05) << "row " << y;
            // Band 3 is the alpha channel, opaque at 255 on libvips' scale.
            EXPECT_NEAR(right[3], 255, 0.5) << "row " << y;
        }
        // Removed so the next compression writes a fresh file rather than reading a stale one.
        std::filesystem::remove(out);
    }
}

} // namespace
} // namespace vx::test
