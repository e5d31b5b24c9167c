// Every output format with each of its options, read back by an independent reader.

#include "WriteTestSupport.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/Writers.h"

#include <filesystem>
#include <functional>

namespace vx::test {
namespace {

using imaging::EncodeOptions;
using imaging::OutputFormat;
using imaging::PixelDepth;

unsigned u8(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b.at(at));
}
unsigned u16(const std::string& b, size_t at) {
    return u8(b, at) | u8(b, at + 1) << 8;
}
unsigned u32(const std::string& b, size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// The interlace flag of the first image descriptor of a GIF.
bool gifInterlaced(const std::string& b) {
    size_t at = 13;
    if (u8(b, 10) & 0x80)
        at += 3u << ((u8(b, 10) & 7) + 1);
    while (at < b.size() && u8(b, at) == 0x21) { // extension blocks
        at += 2;
        while (u8(b, at) != 0)
            at += u8(b, at) + 1;
        ++at;
    }
    EXPECT_EQ(u8(b, at), 0x2Cu) << "no image descriptor";
    return (u8(b, at + 9) & 0x40) != 0;
}

std::string identify(const std::string& path, const std::string& format) {
    return run("identify -format '" + format + "' " + quoted(path));
}

struct FormatCase {
    const char* label;
    OutputFormat format;
    const char* fileName;
    std::function<void(EncodeOptions&)> choose;
    std::function<void(const std::string& path)> check;
};

const std::vector<FormatCase> kFormatCases = {
    {"bmp 24 bpp", OutputFormat::Bmp, "out.bmp", nullptr,
     [](const std::string& p) {
         const std::string b = bytesOf(p);
         EXPECT_EQ(b.substr(0, 2), "BM");
         EXPECT_EQ(u16(b, 28), 24u) << "bits per pixel";
         EXPECT_EQ(identify(p, "%w %h"), "64 48");
     }},
    {"gif not interlaced", OutputFormat::Gif, "out.gif", nullptr,
     [](const std::string& p) {
         EXPECT_EQ(identify(p, "%m %w %h"), "GIF 64 48");
         EXPECT_FALSE(gifInterlaced(bytesOf(p)));
     }},
    {"gif interlaced", OutputFormat::Gif, "out.gif",
     [](EncodeOptions& o) { o.gifInterlace = true; },
     [](const std::string& p) {
         EXPECT_EQ(identify(p, "%m %w %h"), "GIF 64 48");
         EXPECT_TRUE(gifInterlaced(bytesOf(p)));
     }},
    {"jp2 file", OutputFormat::Jp2, "out.jp2", nullptr,
     [](const std::string& p) {
         const std::string b = bytesOf(p);
         EXPECT_EQ(b.substr(0, 12), std::string("\0\0\0\x0cjP  \r\n\x87\n", 12));
         const std::string dump = run("opj_dump -i " + quoted(p));
         EXPECT_TRUE(contains(dump, "x1=64, y1=48")) << dump;
         EXPECT_TRUE(contains(dump, "numcomps=3")) << dump;
     }},
    {"j2c code stream", OutputFormat::J2c, "out.j2c", nullptr,
     [](const std::string& p) {
         const std::string b = bytesOf(p);
         EXPECT_EQ(b.substr(0, 4), "\xFF\x4F\xFF\x51") << "a bare code stream starts SOC SIZ";
         EXPECT_EQ(b.substr(b.size() - 2), "\xFF\xD9") << "and ends EOC";
         const vips::VImage back = readBack(p);
         EXPECT_EQ(back.width(), 64);
         EXPECT_EQ(back.bands(), 3);
     }},
    {"jpeg 24 bpp", OutputFormat::Jpeg, "out.jpg", nullptr,
     [](const std::string& p) {
         const vips::VImage back = readBack(p);
         EXPECT_EQ(back.width(), 64);
         EXPECT_EQ(back.bands(), 3);
     }},
    {"jpeg 8 bpp grey", OutputFormat::Jpeg, "out.jpg",
     [](EncodeOptions& o) { o.jpegDepth = PixelDepth::Grey8; },
     [](const std::string& p) {
         EXPECT_EQ(readBack(p).bands(), 1);
         EXPECT_EQ(identify(p, "%[colorspace]"), "Gray");
     }},
    {"pdf one page", OutputFormat::Pdf, "out.pdf", nullptr,
     [](const std::string& p) {
         const std::string info = run("pdfinfo " + quoted(p));
         EXPECT_TRUE(contains(info, "Pages:           1")) << info;
         // 64 x 48 pixels at 150 dpi
         const PageSize size = pageSizeOf(info, "Page size:");
         EXPECT_NEAR(size.width, 30.72, 0.05);
         EXPECT_NEAR(size.height, 23.04, 0.05);
     }},
    {"png 24 bpp", OutputFormat::Png, "out.png", nullptr,
     [](const std::string& p) { EXPECT_EQ(readBack(p).bands(), 3); }},
    {"png 32 bpp", OutputFormat::Png, "out.png",
     [](EncodeOptions& o) { o.pngDepth = PixelDepth::Argb32; },
     [](const std::string& p) {
         const vips::VImage back = readBack(p);
         EXPECT_EQ(back.bands(), 4);
         EXPECT_NEAR(back.getpoint(0, 10)[3], 0, 1) << "alpha kept";
     }},
    {"tga 24 bpp", OutputFormat::Tga, "out.tga", nullptr,
     [](const std::string& p) {
         const std::string b = bytesOf(p);
         EXPECT_TRUE(u8(b, 2) == 2 || u8(b, 2) == 10) << "true-colour image type";
         EXPECT_EQ(u8(b, 16), 24u) << "bits per pixel";
         EXPECT_EQ(identify(p, "%w %h"), "64 48");
     }},
    {"tiff", OutputFormat::Tiff, "out.tif", nullptr,
     [](const std::string& p) {
         const std::string info = run("tiffinfo " + quoted(p));
         EXPECT_TRUE(contains(info, "Compression Scheme: LZW")) << info;
         EXPECT_TRUE(contains(info, "Samples/Pixel: 3")) << info;
     }},
    {"ico", OutputFormat::Ico, "out.ico", nullptr,
     [](const std::string& p) { EXPECT_EQ(identify(p, "%m %w %h"), "ICO 64 48"); }},
    {"wbmp 1 bpp", OutputFormat::Wbmp, "out.wbmp", nullptr,
     [](const std::string& p) {
         const std::string b = bytesOf(p);
         EXPECT_EQ(u8(b, 0), 0u) << "WBMP type 0";
         // type, fixed header, width 64, height 48, then one bit per pixel
         EXPECT_EQ(b.size(), 4u + 64 / 8 * 48);
         EXPECT_EQ(identify(p, "%m %w %h"), "WBMP 64 48");
     }},
    {"exr", OutputFormat::Exr, "out.exr", nullptr,
     [](const std::string& p) {
         const std::string header = run("exrheader " + quoted(p));
         EXPECT_TRUE(contains(header, "compression (type compression): piz")) << header;
         EXPECT_TRUE(contains(header, "dataWindow (type box2i): (0 0) - (63 47)")) << header;
     }},
    {"pnm", OutputFormat::Pnm, "out.pnm", nullptr,
     [](const std::string& p) {
         EXPECT_EQ(bytesOf(p).substr(0, 3), "P6\n");
         EXPECT_EQ(readBack(p).bands(), 3);
     }},
    {"xpm", OutputFormat::Xpm, "out.xpm", nullptr,
     [](const std::string& p) {
         EXPECT_EQ(bytesOf(p).substr(0, 9), "/* XPM */");
         EXPECT_EQ(identify(p, "%m %w %h"), "XPM 64 48");
     }},
};

class WriterFormats : public WriteTest {};

TEST_F(WriterFormats, EveryFormatWithEachOption) {
    const imaging::Image image = photo(64, 48, true, 150);
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.label);
        EncodeOptions options;
        if (c.choose)
            c.choose(options);
        const std::string out = file(c.fileName);
        const imaging::Status written = imaging::writeImage(image, out, c.format, options);
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(names(), std::vector<std::string>{c.fileName}) << "no temporary file left";
        c.check(out);
        std::filesystem::remove(out);
    }
}

TEST_F(WriterFormats, LargePicturesBecomeIconsThatFit) {
    const std::string out = file("big.ico");
    ASSERT_TRUE(imaging::writeImage(photo(600, 400), out, OutputFormat::Ico).ok());
    EXPECT_EQ(identify(out, "%m %w %h"), "ICO 256 171");
}

// A photo decoded on demand can be read once, top to bottom: every writer reads it so.
TEST_F(WriterFormats, EveryFormatFromASequentiallyDecodedPhoto) {
    const std::string source = file("tall.jpg");
    vips::VImage::xyz(60, 400)
        .extract_band(0)
        .bandjoin_const({90, 160})
        .cast(VIPS_FORMAT_UCHAR)
        .jpegsave(source.c_str());
    for (int f = 0; f < imaging::kOutputFormatCount; ++f) {
        const auto format = static_cast<OutputFormat>(f);
        SCOPED_TRACE(f);
        auto image = imaging::loadImage(source, {.sequential = true});
        ASSERT_TRUE(image.ok()) << image.error();
        const imaging::Status written =
            imaging::writeImage(image.value(), file("out" + std::to_string(f)), format);
        EXPECT_TRUE(written.ok()) << written.error();
    }
}

TEST_F(WriterFormats, JpegQualityChangesTheFileSize) {
    const imaging::Image image = photo(200, 150);
    std::vector<size_t> sizes;
    for (int quality : {10, 50, 95}) {
        EncodeOptions options;
        options.jpegQuality = quality;
        const std::string out = file("q" + std::to_string(quality) + ".jpg");
        ASSERT_TRUE(imaging::writeImage(image, out, OutputFormat::Jpeg, options).ok());
        sizes.push_back(bytesOf(out).size());
        const std::string estimate = identify(out, "%Q");
        EXPECT_NEAR(std::stoi(estimate), quality, 2) << "quality estimated from the tables";
    }
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
}

TEST_F(WriterFormats, Jpeg2000RateIsACompressionRatio) {
    const imaging::Image image = photo(256, 192);
    const double raw = 256.0 * 192 * 3;
    std::vector<size_t> sizes;
    for (int rate : {1, 16, 128}) {
        EncodeOptions options;
        options.jpeg2000Rate = rate;
        const std::string out = file("r" + std::to_string(rate) + ".j2c");
        ASSERT_TRUE(imaging::writeImage(image, out, OutputFormat::J2c, options).ok());
        sizes.push_back(bytesOf(out).size());
        if (rate > 1) {
            EXPECT_LE(sizes.back(), raw / rate * 1.1) << "rate " << rate;
        }
    }
    EXPECT_GT(sizes[0], sizes[1]);
    EXPECT_GT(sizes[1], sizes[2]);
    // Rate 1 is lossless: the same pixels as a PNG of the image.
    ASSERT_TRUE(imaging::writeImage(image, file("ref.png"), OutputFormat::Png).ok());
    const vips::VImage difference = (readBack(file("r1.j2c")) - readBack(file("ref.png"))).abs();
    EXPECT_EQ(difference.max(), 0);
}

TEST_F(WriterFormats, ResolutionIsStoredWhereTheFormatCarriesIt) {
    const imaging::Image image = photo(40, 30, false, 150);
    for (auto [format, name] : {std::pair{OutputFormat::Jpeg, "r.jpg"},
                                {OutputFormat::Png, "r.png"},
                                {OutputFormat::Tiff, "r.tif"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(imaging::writeImage(image, file(name), format).ok());
        const vips::VImage back = readBack(file(name));
        EXPECT_NEAR(back.xres() * 25.4, 150, 0.5);
        EXPECT_NEAR(back.yres() * 25.4, 150, 0.5);
    }
    ASSERT_TRUE(imaging::writeImage(image, file("r.bmp"), OutputFormat::Bmp).ok());
    const std::string b = bytesOf(file("r.bmp"));
    EXPECT_NEAR(u32(b, 38), 150 / 0.0254, 2) << "pixels per metre";
}

} // namespace
} // namespace vx::test
