// The web formats (WebP, AVIF, JPEG XL, HEIC): written here, read back by each format's own
// reference decoder, with their options taking effect; and the writer rows' capabilities
// checked against what the written files hold.

#include "WriteTestSupport.h"

#include "platform/imaging/Writers.h"

#include <filesystem>
#include <functional>

namespace vx::test {
namespace {

using imaging::Capability;
using imaging::EncodeOptions;
using imaging::OutputFormat;

struct WebFormat {
    const char* label;
    OutputFormat format;
    const char* extension;
    // The reference decoder's command line writing a PNG: %in and %out are replaced.
    const char* decoder;
    // The quality, the only option all four share.
    std::function<void(EncodeOptions&, int)> setQuality;
};

const std::vector<WebFormat> kWebFormats = {
    {"webp", OutputFormat::WebP, ".webp", "dwebp -quiet %in -o %out",
     [](EncodeOptions& o, int q) { o.webp.quality = q; }},
    {"avif", OutputFormat::Avif, ".avif", "avifdec %in %out",
     [](EncodeOptions& o, int q) { o.avif.quality = q; }},
    {"jxl", OutputFormat::Jxl, ".jxl", "djxl %in %out",
     [](EncodeOptions& o, int q) { o.jxl.quality = q; }},
    {"heic", OutputFormat::Heic, ".heic", "heif-convert %in %out",
     [](EncodeOptions& o, int q) { o.heic.quality = q; }},
};

std::string replaced(std::string text, const std::string& key, const std::string& value) {
    text.replace(text.find(key), key.size(), value);
    return text;
}

// Peak signal-to-noise ratio of b against a, over the colour bands.
double psnr(const vips::VImage& a, const vips::VImage& b) {
    const vips::VImage d =
        a.extract_band(0, vips::VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT) -
        b.extract_band(0, vips::VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT);
    const double mse = (d * d).avg();
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class WebFormats : public WriteTest {
protected:
    // The written file decoded by the format's reference decoder.
    vips::VImage decoded(const WebFormat& f, const std::string& path) {
        const std::string png = path + ".png";
        std::string command = replaced(f.decoder, "%in", quoted(path));
        command = replaced(command, "%out", quoted(png));
        const std::string output = run(command);
        EXPECT_TRUE(std::filesystem::exists(png)) << command << ": " << output;
        return vips::VImage::new_from_file(png.c_str()).copy_memory();
    }
    // The picture as the program holds it, through a lossless PNG.
    vips::VImage lossless(const imaging::Image& image) {
        const std::string reference = file("reference.png");
        const imaging::Status written = imaging::writeImage(image, reference, OutputFormat::Png);
        EXPECT_TRUE(written.ok()) << written.error();
        return readBack(reference);
    }
    std::string write(const WebFormat& f, const imaging::Image& image, const std::string& name,
                      const EncodeOptions& options = {}) {
        const std::string out = file(name + f.extension);
        const imaging::Status written = imaging::writeImage(image, out, f.format, options);
        EXPECT_TRUE(written.ok()) << written.error();
        return out;
    }
};

TEST_F(WebFormats, ReadBackByTheReferenceDecoders) {
    const imaging::Image image = photo(120, 80);
    const vips::VImage original = lossless(image);
    for (const WebFormat& f : kWebFormats) {
        SCOPED_TRACE(f.label);
        const std::string out = write(f, image, "photo");
        const vips::VImage back = decoded(f, out);
        EXPECT_EQ(back.width(), 120);
        EXPECT_EQ(back.height(), 80);
        EXPECT_EQ(back.bands(), 3) << "no alpha where the photo has none";
        // A small picture of hard rings: far from garbage (about 10 dB), though lossy.
        EXPECT_GT(psnr(original, back), 24.0) << "at the default quality";
        // libvips reads it too (as the program's own loader will).
        EXPECT_EQ(readBack(out).width(), 120);
    }
}

TEST_F(WebFormats, AlphaIsKept) {
    const imaging::Image image = photo(64, 48, true);
    const std::string reference = file("alpha.png");
    EncodeOptions png;
    png.pngDepth = imaging::PixelDepth::Argb32;
    ASSERT_TRUE(imaging::writeImage(image, reference, OutputFormat::Png, png).ok());
    const vips::VImage alpha = readBack(reference).extract_band(3);
    for (const WebFormat& f : kWebFormats) {
        SCOPED_TRACE(f.label);
        const vips::VImage back = decoded(f, write(f, image, "alpha"));
        ASSERT_EQ(back.bands(), 4);
        // The soft ramp survives within a few levels (AVIF and HEIC code alpha lossily too).
        const vips::VImage difference =
            (back.extract_band(3).cast(VIPS_FORMAT_INT) - alpha.cast(VIPS_FORMAT_INT)).abs();
        EXPECT_LT(difference.avg(), 3.0);
        EXPECT_LT(difference.max(), 40.0);
    }
}

TEST_F(WebFormats, QualityTradesSizeForFidelity) {
    const imaging::Image image = photo(160, 120);
    const vips::VImage original = lossless(image);
    for (const WebFormat& f : kWebFormats) {
        SCOPED_TRACE(f.label);
        std::vector<size_t> sizes;
        std::vector<double> fidelity;
        for (int quality : {15, 90}) {
            EncodeOptions options;
            f.setQuality(options, quality);
            const std::string out = write(f, image, "q" + std::to_string(quality), options);
            sizes.push_back(bytesOf(out).size());
            fidelity.push_back(psnr(original, readBack(out)));
        }
        EXPECT_LT(sizes[0], sizes[1]);
        EXPECT_LT(fidelity[0], fidelity[1]);
    }
}

TEST_F(WebFormats, LosslessKeepsEveryPixel) {
    const imaging::Image image = photo(90, 70);
    const vips::VImage original = lossless(image);
    EncodeOptions options;
    options.webp.lossless = true;
    options.jxl.lossless = true;
    for (const WebFormat& f : {kWebFormats[0], kWebFormats[2]}) {
        SCOPED_TRACE(f.label);
        const vips::VImage back = decoded(f, write(f, image, "lossless", options));
        EXPECT_EQ((back - original).abs().max(), 0);
    }
}

TEST_F(WebFormats, SpeedAndEffortChangeTheEncoding) {
    const imaging::Image image = photo(160, 120);
    struct Case {
        const WebFormat& format;
        std::function<void(EncodeOptions&, int)> set;
        int slow;
        int fast;
    };
    const Case cases[] = {
        {kWebFormats[1], [](EncodeOptions& o, int v) { o.avif.speed = v; }, 1, 9},
        {kWebFormats[3], [](EncodeOptions& o, int v) { o.heic.speed = v; }, 1, 9},
        {kWebFormats[2], [](EncodeOptions& o, int v) { o.jxl.effort = v; }, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.label);
        EncodeOptions slow;
        c.set(slow, c.slow);
        EncodeOptions fast;
        c.set(fast, c.fast);
        EXPECT_NE(bytesOf(write(c.format, image, "slow", slow)),
                  bytesOf(write(c.format, image, "fast", fast)));
    }
}

TEST_F(WebFormats, WebPLargerThanItHoldsFailsWithoutAFile) {
    const imaging::Image image = photo(16384, 8);
    const std::string out = file("wide.webp");
    const imaging::Status written = imaging::writeImage(image, out, OutputFormat::WebP);
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(contains(written.error(), "16383")) << written.error();
    EXPECT_EQ(names(), std::vector<std::string>{}) << "nothing left behind";
}

// What a row says a format holds is what its written file holds: alpha and a profile.
TEST_F(WebFormats, CapabilitiesMatchTheWrittenFiles) {
    imaging::Image image = photo(40, 30, true);
    EncodeOptions options;
    options.pngDepth = imaging::PixelDepth::Argb32;
    options.tiff.depth = imaging::PixelDepth::Argb32;
    const char* names[] = {"bmp", "gif",  "jp2", "j2c", "jpg", "pdf",  "png",  "tga", "tif",
                           "ico", "wbmp", "exr", "pnm", "xpm", "webp", "avif", "jxl", "heic"};
    static_assert(std::size(names) == imaging::kOutputFormatCount);
    for (int i = 0; i < imaging::kOutputFormatCount; ++i) {
        const auto format = static_cast<OutputFormat>(i);
        if (format == OutputFormat::Pdf)
            continue; // a page drawn on paper: no alpha of its own to read back
        SCOPED_TRACE(names[i]);
        const std::string out = file(std::string("cap.") + names[i]);
        const imaging::Status written = imaging::writeImage(image, out, format, options);
        ASSERT_TRUE(written.ok()) << written.error();
        vips::VImage back;
        try {
            back = readBack(out);
        } catch (const vips::VError&) {
            // Formats without a signature (TGA) are read by ImageMagick by their extension.
            back = vips::VImage::magickload(out.c_str());
        }
        EXPECT_EQ(back.has_alpha(), imaging::supports(format, Capability::Alpha));
    }
}

} // namespace
} // namespace vx::test
