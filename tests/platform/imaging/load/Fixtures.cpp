#include "Fixtures.h"

#include "platform/imaging/Pixels.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsStart.h"

#include <ImfRgbaFile.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <libheif/heif.h>
#include <stdexcept>
#include <tiffio.h>
#include <vips/vips8>

namespace vx::test {

using vips::VImage;

namespace {

// With the modules (HEIF, JPEG XL, ImageMagick savers), even after the program started libvips
// without them.
void startVips() {
    vx::imaging::detail::ensureVipsModules();
}

VImage solid(int width, int height, Rgb c, bool alpha = false) {
    std::vector<double> bands = {double(c.r), double(c.g), double(c.b)};
    if (alpha)
        bands.push_back(255);
    VImage image = VImage::black(width, height).new_from_image(bands).cast(VIPS_FORMAT_UCHAR);
    return image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage stackPages(int width, int height, const std::vector<Rgb>& pages) {
    std::vector<VImage> images;
    for (const Rgb& c : pages)
        images.push_back(solid(width, height, c));
    VImage tall = VImage::arrayjoin(images, VImage::option()->set("across", 1));
    tall = tall.copy();
    tall.set("page-height", height);
    return tall;
}

std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

} // namespace

void writePhoto(const std::string& path, int width, int height) {
    startVips();
    // Gradients in three directions plus fine noise: compresses like a photo, not a flat card.
    VImage xy = VImage::xyz(width, height);
    VImage x = xy[0] * (255.0 / width);
    VImage y = xy[1] * (255.0 / height);
    VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 12.0));
    VImage rgb = x.bandjoin(y).bandjoin((x + y) * 0.5) + noise;
    rgb = rgb.cast(VIPS_FORMAT_UCHAR)
              .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    rgb.write_to_file(path.c_str());
}

void writeSolid(const std::string& path, int width, int height, Rgb colour, bool alpha) {
    startVips();
    solid(width, height, colour, alpha).write_to_file(path.c_str());
}

void writeMultiPageTiff(const std::string& path, int width, int height,
                        const std::vector<Rgb>& pages) {
    startVips();
    stackPages(width, height, pages).tiffsave(path.c_str());
}

void writeAnimatedGif(const std::string& path, int width, int height,
                      const std::vector<Rgb>& frames) {
    startVips();
    VImage tall = stackPages(width, height, frames);
    tall.set("delay", std::vector<int>(frames.size(), 10));
    tall.set("loop", 0);
    tall.gifsave(path.c_str());
}

void writePdf(const std::string& path, const std::vector<PdfPage>& pages, const std::string& title,
              const std::string& author, const std::string& subject, const std::string& keywords,
              const std::string& creator) {
    cairo_surface_t* surface =
        cairo_pdf_surface_create(path.c_str(), pages.front().widthPt, pages.front().heightPt);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, author.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, subject.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_KEYWORDS, keywords.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, creator.c_str());
    cairo_t* cr = cairo_create(surface);
    for (const PdfPage& page : pages) {
        cairo_pdf_surface_set_size(surface, page.widthPt, page.heightPt);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_rectangle(cr, 0, 0, page.widthPt / 2, page.heightPt / 2);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    ASSERT_EQ(status, CAIRO_STATUS_SUCCESS) << cairo_status_to_string(status);
}

// PhotometricInterpretation LinearRaw, a DNG extension libtiff has no name for.
constexpr std::uint16_t kPhotometricLinearRaw = 34892;

void writeLinearDng(const std::string& path, int width, int height, Rgb colour) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    static const unsigned char dngVersion[4] = {1, 4, 0, 0};
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    static const float neutral[3] = {1, 1, 1};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, kPhotometricLinearRaw);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_MAKE, "Vellumix");
    TIFFSetField(tif, TIFFTAG_MODEL, "Test");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, dngVersion);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Vellumix Test");
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, identity);
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    std::vector<std::uint16_t> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3 + 0] = static_cast<std::uint16_t>(colour.r * 257);
        row[x * 3 + 1] = static_cast<std::uint16_t>(colour.g * 257);
        row[x * 3 + 2] = static_cast<std::uint16_t>(colour.b * 257);
    }
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    TIFFClose(tif);
}

void writeExr(const std::string& path, int width, int height, float r, float g, float b) {
    std::vector<Imf::Rgba> pixels(static_cast<std::size_t>(width) * height, Imf::Rgba(r, g, b, 1));
    Imf::RgbaOutputFile out(path.c_str(), width, height, Imf::WRITE_RGBA);
    out.setFrameBuffer(pixels.data(), 1, static_cast<std::size_t>(width));
    out.writePixels(height);
}

void writeThroughMagick(const std::string& path, int width, int height, Rgb colour,
                        const std::string& coder) {
    startVips();
    solid(width, height, colour)
        .magicksave(path.c_str(), VImage::option()->set("format", coder.c_str()));
}

void writeOrientedJpeg(const std::string& path, int width, int height, int orientation) {
    startVips();
    VImage left = solid(width / 2, height, {255, 0, 0});
    VImage right = solid(width - width / 2, height, {0, 0, 255});
    VImage image = left.join(right, VIPS_DIRECTION_HORIZONTAL).copy();
    image.set(VIPS_META_ORIENTATION, orientation);
    image.jpegsave(path.c_str(), VImage::option()->set("Q", 95));
}

void writeHugePngHeader(const std::string& path, unsigned width, unsigned height) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> ihdr = {'I', 'H', 'D', 'R'};
    putBigEndian(ihdr, width);
    putBigEndian(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter, no interlace
    putBigEndian(png, 13);
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    putBigEndian(png, crc32(ihdr.data(), ihdr.size()));
    // A token image data chunk and the end: the header is what must be refused.
    const unsigned char idat[] = {'I',  'D',  'A',  'T',  0x78, 0x9c,
                                  0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    putBigEndian(png, sizeof(idat) - 4);
    png.insert(png.end(), std::begin(idat), std::end(idat));
    putBigEndian(png, crc32(idat, sizeof(idat)));
    const unsigned char iend[] = {'I', 'E', 'N', 'D'};
    putBigEndian(png, 0);
    png.insert(png.end(), std::begin(iend), std::end(iend));
    putBigEndian(png, crc32(iend, sizeof(iend)));
    writeBytes(path, png);
}

void claimGifSize(const std::string& path, unsigned width, unsigned height) {
    auto gif = readBytes(path);
    auto put16 = [&gif](std::size_t at, unsigned v) {
        gif.at(at) = static_cast<unsigned char>(v & 0xff);
        gif.at(at + 1) = static_cast<unsigned char>(v >> 8);
    };
    put16(6, width); // logical screen
    put16(8, height);
    std::size_t pos = 13;
    if (gif.at(10) & 0x80)
        pos += 3u << ((gif[10] & 7) + 1); // global colour table
    while (gif.at(pos) == 0x21) {         // extensions: label, then sub-blocks
        pos += 2;
        while (gif.at(pos) != 0)
            pos += gif[pos] + 1u;
        ++pos;
    }
    ASSERT_EQ(gif.at(pos), 0x2c) << "no image descriptor";
    put16(pos + 5, width);
    put16(pos + 7, height);
    writeBytes(path, gif);
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

void writeText(const std::string& path, const std::string& text) {
    writeBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

void writeTruncatedCopy(const std::string& from, const std::string& to, double fraction) {
    auto bytes = readBytes(from);
    ASSERT_FALSE(bytes.empty()) << from;
    bytes.resize(static_cast<std::size_t>(bytes.size() * fraction));
    writeBytes(to, bytes);
}

void writeHeic(const std::string& path, const vips::VImage& rgb, int orientation,
               const std::vector<unsigned char>& iccProfile) {
    startVips();
    const VImage pixels = rgb.copy_memory();
    heif_image* image = nullptr;
    ASSERT_EQ(heif_image_create(pixels.width(), pixels.height(), heif_colorspace_RGB,
                                heif_chroma_interleaved_RGB, &image)
                  .code,
              heif_error_Ok);
    ASSERT_EQ(
        heif_image_add_plane(image, heif_channel_interleaved, pixels.width(), pixels.height(), 8)
            .code,
        heif_error_Ok);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const auto* data = static_cast<const uint8_t*>(pixels.data());
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(plane + std::ptrdiff_t(y) * stride, data + std::size_t(y) * pixels.width() * 3,
                    std::size_t(pixels.width()) * 3);
    if (!iccProfile.empty())
        heif_image_set_raw_color_profile(image, "prof", iccProfile.data(), iccProfile.size());
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    ASSERT_EQ(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code,
              heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = static_cast<heif_orientation>(orientation);
    const heif_error encoded = heif_context_encode_image(context, image, encoder, options, nullptr);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    const heif_error written =
        encoded.code == heif_error_Ok ? heif_context_write_to_file(context, path.c_str()) : encoded;
    heif_context_free(context);
    ASSERT_EQ(written.code, heif_error_Ok) << written.message;
}

namespace {

std::vector<unsigned char> group4Strip(const std::string& scratch, int width, int height,
                                       Box black) {
    TIFF* tif = TIFFOpen(scratch.c_str(), "w");
    if (!tif)
        throw std::runtime_error("cannot write " + scratch);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<unsigned char> row(std::size_t(width + 7) / 8);
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < width; ++x)
            if (x >= black.x && x < black.x + black.width && y >= black.y &&
                y < black.y + black.height)
                row[std::size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(tif);
    tif = TIFFOpen(scratch.c_str(), "r");
    const tmsize_t size = TIFFRawStripSize(tif, 0);
    std::vector<unsigned char> strip(static_cast<std::size_t>(size));
    TIFFReadRawStrip(tif, 0, strip.data(), size);
    TIFFClose(tif);
    return strip;
}

void putBe32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void jbig2Segment(std::vector<unsigned char>& out, std::uint32_t number, unsigned type,
                  const std::vector<unsigned char>& data) {
    putBe32(out, number);
    out.push_back(static_cast<unsigned char>(type)); // page association in one byte
    out.push_back(0);                                // refers to no segment
    out.push_back(1);                                // page 1
    putBe32(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

} // namespace

void writeJbig2(const std::string& path, int width, int height, Box black) {
    const std::vector<unsigned char> mmr = group4Strip(path + ".g4.tif", width, height, black);
    std::vector<unsigned char> out = {0x97, 'J', 'B', '2', '\r', '\n', 0x1a, '\n', 0x01};
    putBe32(out, 1); // one page, segments in sequence
    std::vector<unsigned char> page;
    putBe32(page, std::uint32_t(width));
    putBe32(page, std::uint32_t(height));
    putBe32(page, 0);
    putBe32(page, 0);
    page.insert(page.end(), {0, 0, 0}); // white by default, no stripes
    jbig2Segment(out, 0, 48, page);
    std::vector<unsigned char> region;
    putBe32(region, std::uint32_t(width));
    putBe32(region, std::uint32_t(height));
    putBe32(region, 0);
    putBe32(region, 0);
    region.push_back(0); // OR onto the page
    region.push_back(1); // MMR coding
    region.insert(region.end(), mmr.begin(), mmr.end());
    jbig2Segment(out, 1, 39, region); // immediate lossless generic region
    jbig2Segment(out, 2, 49, {});     // end of page
    jbig2Segment(out, 3, 51, {});     // end of file
    writeBytes(path, out);
}

Rgb pixelAt(const imaging::Image& image, int x, int y) {
    const VImage& v = imaging::detail::ImageAccess::vips(image);
    std::vector<double> p = v.getpoint(x, y);
    const double scale = v.format() == VIPS_FORMAT_USHORT ? 1.0 / 257.0 : 1.0;
    if (p.size() < 3)
        return {int(p[0] * scale + 0.5), int(p[0] * scale + 0.5), int(p[0] * scale + 0.5)};
    return {int(p[0] * scale + 0.5), int(p[1] * scale + 0.5), int(p[2] * scale + 0.5)};
}

std::vector<std::uint8_t> rgbaBytesOf(const imaging::Result<imaging::Image>& image) {
    if (!image)
        return {};
    auto rgba = imaging::toRgba8(image.value());
    return rgba ? rgba->bytes : std::vector<std::uint8_t>{};
}

} // namespace vx::test
