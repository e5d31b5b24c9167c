#include "platform/imaging/Writers.h"

#include "platform/imaging/AtomicFile.h"
#include "platform/imaging/Colour.h"
#include "platform/imaging/TiffDocument.h"
#include "platform/imaging/internal/ColourTransform.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/JpegWriter.h"
#include "platform/imaging/internal/PageDocuments.h"
#include "platform/imaging/internal/PngWriter.h"
#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/VipsStart.h"
#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <functional>

namespace vx::imaging {

constexpr int kMaxIconSide = 256;
// Every PDF page is laid out at this resolution, whatever the picture carries.
constexpr double kPdfDpi = 110.0;

using detail::ImageAccess;

namespace {

int clampQuality(int q) {
    return std::clamp(q, 1, 100);
}

// Runs a libvips encoder into the temporary file of path and moves it into place.
Status writeThroughTarget(const std::string& path, const char* step,
                          const std::function<void(vips::VTarget&)>& encode) {
    auto file = AtomicFile::create(path);
    if (!file)
        return file.status();
    try {
        vips::VTarget target = vips::VTarget::new_to_descriptor(file->descriptor());
        encode(target);
    } catch (const vips::VError& e) {
        return detail::vipsFailure(path, step, e);
    }
    return file->commit();
}

// ImageMagick's coders write to memory; the bytes then go to the temporary file.
Status writeThroughMagick(const vips::VImage& image, const std::string& path, const char* coder) {
    auto file = AtomicFile::create(path);
    if (!file)
        return file.status();
    VipsBlob* blob = nullptr;
    detail::ensureVipsModules();
    try {
        blob = image.magicksave_buffer(vips::VImage::option()->set("format", coder));
    } catch (const vips::VError& e) {
        return detail::vipsFailure(path, std::string(coder) + " encoder", e);
    }
    size_t size = 0;
    auto* data = static_cast<unsigned char*>(const_cast<void*>(vips_blob_get(blob, &size)));
    Status written = file->write(data, size);
    vips_area_unref(VIPS_AREA(blob));
    if (!written)
        return written;
    return file->commit();
}

Status writeWithFile(const std::string& path, const std::function<Status(AtomicFile&)>& encode) {
    auto file = AtomicFile::create(path);
    if (!file)
        return file.status();
    Status encoded = encode(file.value());
    if (!encoded)
        return encoded;
    return file->commit();
}

// An icon holds at most 256 x 256 pixels: a larger picture is made to fit, keeping its
// proportions, rather than refused (a photo saved as an icon is meant to become one).
vips::VImage fittedIcon(const vips::VImage& in) {
    if (in.width() <= kMaxIconSide && in.height() <= kMaxIconSide)
        return in;
    return in.thumbnail_image(
        kMaxIconSide,
        vips::VImage::option()->set("height", kMaxIconSide)->set("size", VIPS_SIZE_DOWN));
}

vips::VImage converted(const Image& image, std::optional<PixelDepth> depth) {
    if (!depth)
        return ImageAccess::vips(image);
    auto result = convertDepth(image, *depth);
    if (!result)
        throw std::runtime_error(result.error());
    return ImageAccess::vips(result.value());
}

// What a writer is handed: the picture in the colours it is written in, the same picture
// converted to the format's pixel layout, and where and how to write it.
struct WriteCall {
    const Image& image;
    const vips::VImage& in;
    const std::string& path;
    const EncodeOptions& options;
};

using Cap = Capability;
constexpr unsigned operator|(Cap a, Cap b) {
    return unsigned(a) | unsigned(b);
}
constexpr unsigned operator|(unsigned a, Cap b) {
    return a | unsigned(b);
}

// One row per output format, in the order of OutputFormat.
struct WriterRow {
    OutputFormat format;
    unsigned capabilities;
    SizeLimit limit;
    // The pixel layout it takes; nullopt: the picture as it is (the writer adapts it).
    std::optional<PixelDepth> (*conversion)(const EncodeOptions&);
    Status (*write)(const WriteCall&);
    // Whether the encoder takes this picture's profile, where not every profile is taken.
    bool (*takesProfile)(const vips::VImage&) = nullptr;
    // Begins a document of several pages; set exactly for the formats with Cap::MultiPage.
    detail::DocumentResult (*beginDocument)(const std::string&, const EncodeOptions&) = nullptr;
    // The writer converts each page itself, as its documents do: it is handed the picture as
    // it is rather than in the layout of `conversion` (which still says what it writes).
    bool convertsPages = false;
    // The resolution in dots per inch a picture is to be given before it is written
    // (fixedResolution); 0: the picture's own.
    double resolution = 0.0;
    // A document of the format keeps every page in memory until it is written whole.
    bool documentHoldsPages = false;
};

std::optional<PixelDepth> none(const EncodeOptions&) {
    return std::nullopt;
}

// The web formats take 8-bit sRGB, with alpha where the picture has it.
vips::VImage webPixels(const vips::VImage& in) {
    return detail::toSrgb8(in, in.has_alpha());
}

Status writeIcon(const WriteCall& c) {
    const vips::VImage icon = fittedIcon(c.in);
    return writeThroughMagick(detail::toSrgb8(icon, icon.has_alpha()), c.path, "ICO");
}

Status writeGif(const WriteCall& c) {
    return writeThroughTarget(c.path, "GIF encoder", [&](vips::VTarget& t) {
        detail::toSrgb8(c.in, c.in.has_alpha())
            .gifsave_target(t, vips::VImage::option()
                                   ->set("interlace", c.options.gifInterlace)
                                   ->set("effort", detail::kGifEffort)
                                   ->set("dither", detail::kGifDither));
    });
}

Status writeJpeg(const WriteCall& c) {
    if (detail::writesJpegDirectly(c.in))
        return writeWithFile(c.path, [&](AtomicFile& f) {
            return detail::writeJpegDirectly(c.in, f, clampQuality(c.options.jpegQuality));
        });
    return writeThroughTarget(c.path, "JPEG encoder", [&](vips::VTarget& t) {
        // Huffman tables fitted to the picture: some 15 % smaller, the same pixels.
        c.in.jpegsave_target(t, vips::VImage::option()
                                    ->set("Q", clampQuality(c.options.jpegQuality))
                                    ->set("optimize_coding", true));
    });
}

Status writePngFile(const WriteCall& c) {
    if (detail::writesPngDirectly(c.in))
        return writeWithFile(c.path, [&](AtomicFile& f) { return detail::writePng(c.in, f); });
    // Adaptive row filters: photos come out about half the size of unfiltered ones.
    return writeThroughTarget(c.path, "PNG encoder", [&](vips::VTarget& t) {
        c.in.pngsave_target(t, vips::VImage::option()->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL));
    });
}

Status writeTiffFile(const WriteCall& c) {
    // The TIFF writer converts each page itself (the same path as a multi-page document).
    auto document = TiffDocument::create(c.path, c.options.tiff);
    if (!document)
        return document.status();
    if (Status s = document->append(c.image); !s)
        return s;
    return document->finish();
}

// The pixel layouts the writers take.
std::optional<PixelDepth> rgb(const EncodeOptions&) {
    return PixelDepth::Rgb24;
}
std::optional<PixelDepth> mono(const EncodeOptions&) {
    return PixelDepth::Mono1;
}
std::optional<PixelDepth> jpegLayout(const EncodeOptions& o) {
    return o.jpegDepth == PixelDepth::Grey8 ? PixelDepth::Grey8 : PixelDepth::Rgb24;
}
std::optional<PixelDepth> pngLayout(const EncodeOptions& o) {
    return o.pngDepth == PixelDepth::Argb32 ? PixelDepth::Argb32 : PixelDepth::Rgb24;
}
std::optional<PixelDepth> tiffLayout(const EncodeOptions& o) {
    return o.tiff.depth;
}

Status writeBmpFile(const WriteCall& c) {
    return writeWithFile(c.path, [&](AtomicFile& f) { return detail::writeBmp(c.in, f); });
}
Status writeTgaFile(const WriteCall& c) {
    return writeWithFile(c.path, [&](AtomicFile& f) { return detail::writeTga(c.in, f); });
}
Status writeJp2File(const WriteCall& c) {
    return writeWithFile(c.path, [&](AtomicFile& f) {
        return detail::writeJpeg2000(c.in, f, false, c.options.jpeg2000Rate);
    });
}
Status writeJ2cFile(const WriteCall& c) {
    return writeWithFile(c.path, [&](AtomicFile& f) {
        return detail::writeJpeg2000(c.in, f, true, c.options.jpeg2000Rate);
    });
}
Status writePdfFile(const WriteCall& c) {
    return detail::writePdfPage(c.image, c.path, c.options.pdfQuality, c.options.pdfInfo);
}
Status writeWbmpFile(const WriteCall& c) {
    return writeThroughMagick(c.in, c.path, "WBMP");
}
Status writeXpmFile(const WriteCall& c) {
    return writeThroughMagick(c.in, c.path, "XPM");
}
Status writeExrFile(const WriteCall& c) {
    return writeWithFile(
        c.path, [&](AtomicFile& f) { return detail::writeExr(c.in, f, c.options.exrCompression); });
}
Status writePnmFile(const WriteCall& c) {
    return writeThroughTarget(c.path, "PNM encoder",
                              [&](vips::VTarget& t) { c.in.ppmsave_target(t); });
}
Status writeWebPFile(const WriteCall& c) {
    return writeThroughTarget(c.path, "WebP encoder", [&](vips::VTarget& t) {
        detail::writeWebP(webPixels(c.in), t, c.options.webp);
    });
}
Status writeAvifFile(const WriteCall& c) {
    return writeWithFile(c.path, [&](AtomicFile& f) {
        return detail::writeHeif(webPixels(c.in), f, c.options.avif, true);
    });
}
Status writeJxlFile(const WriteCall& c) {
    return writeWithFile(
        c.path, [&](AtomicFile& f) { return detail::writeJxl(webPixels(c.in), f, c.options.jxl); });
}
Status writeHeicFile(const WriteCall& c) {
    return writeWithFile(c.path, [&](AtomicFile& f) {
        return detail::writeHeif(webPixels(c.in), f, c.options.heic, false);
    });
}

constexpr unsigned noExtras = 0;
constexpr unsigned webExtras = Cap::Profile | Cap::Exif | Cap::Xmp | Cap::Alpha;
constexpr SizeLimit unlimited{};

// clang-format off
constexpr WriterRow rows[kOutputFormatCount] = {
    {OutputFormat::Bmp,  unsigned(Cap::Resolution), unlimited, rgb, writeBmpFile},
    {OutputFormat::Gif,  Cap::MultiPage | Cap::Alpha, unlimited, none, writeGif, nullptr,
                         detail::beginGifDocument, false, 0.0, true},
    {OutputFormat::Jp2,  noExtras, unlimited, rgb, writeJp2File},
    {OutputFormat::J2c,  noExtras, unlimited, rgb, writeJ2cFile},
    {OutputFormat::Jpeg, Cap::Profile | Cap::Exif | Cap::Xmp | Cap::Iptc | Cap::Resolution,
                         unlimited, jpegLayout, writeJpeg},
    {OutputFormat::Pdf,  Cap::MultiPage | Cap::Resolution, unlimited, none, writePdfFile, nullptr,
                         detail::beginPdfDocument, false, kPdfDpi},
    {OutputFormat::Png,  Cap::Profile | Cap::Exif | Cap::Xmp | Cap::Alpha | Cap::Resolution,
                         unlimited, pngLayout, writePngFile, detail::pngStoresProfile},
    {OutputFormat::Tga,  noExtras, unlimited, rgb, writeTgaFile},
    {OutputFormat::Tiff, Cap::MultiPage | Cap::Profile | Cap::Exif | Cap::Xmp | Cap::Iptc |
                         Cap::Alpha | Cap::Resolution, unlimited, tiffLayout, writeTiffFile,
                         nullptr, detail::beginTiffDocument, true},
    {OutputFormat::Ico,  unsigned(Cap::Alpha), {kMaxIconSide, true}, none, writeIcon},
    {OutputFormat::Wbmp, noExtras, unlimited, mono, writeWbmpFile},
    {OutputFormat::Exr,  unsigned(Cap::Alpha), unlimited, none, writeExrFile},
    {OutputFormat::Pnm,  noExtras, unlimited, rgb, writePnmFile},
    {OutputFormat::Xpm,  noExtras, unlimited, rgb, writeXpmFile},
    {OutputFormat::WebP, webExtras, {detail::kWebPMaxSide, false}, none, writeWebPFile},
    {OutputFormat::Avif, webExtras, unlimited, none, writeAvifFile},
    {OutputFormat::Jxl,  webExtras, unlimited, none, writeJxlFile},
    {OutputFormat::Heic, webExtras, unlimited, none, writeHeicFile},
};
// clang-format on

constexpr bool rowsInOrder() {
    for (int i = 0; i < kOutputFormatCount; ++i) {
        if (int(rows[i].format) != i)
            return false;
    }
    return true;
}
static_assert(rowsInOrder(), "row i describes OutputFormat i");

// Whether a row begins documents exactly when it holds pages is checked by the documents test:
// a function pointer is no constant expression under the sanitizers.

const WriterRow* rowOf(OutputFormat format) {
    const int i = static_cast<int>(format);
    if (i < 0 || i >= kOutputFormatCount)
        return nullptr;
    return &rows[i];
}

} // namespace

std::optional<PixelDepth> tiffDepthAt(int position) {
    switch (position) {
    case 0:
        return PixelDepth::Mono1;
    case 1:
        return PixelDepth::Palette8;
    case 2:
        return PixelDepth::Rgb24;
    case 3:
        return PixelDepth::Argb32;
    default:
        return std::nullopt;
    }
}

std::optional<PixelDepth> conversionFor(OutputFormat format, const EncodeOptions& options) {
    const WriterRow* row = rowOf(format);
    return row ? row->conversion(options) : std::nullopt;
}

bool supports(OutputFormat format, Capability capability) {
    const WriterRow* row = rowOf(format);
    return row && (row->capabilities & unsigned(capability)) != 0;
}

namespace detail {
bool storesProfile(OutputFormat format, const vips::VImage& image, const EncodeOptions& options) {
    const WriterRow* row = rowOf(format);
    if (!row || !(row->capabilities & unsigned(Capability::Profile)))
        return false;
    // A grey or 1-bit output holds no colour profile.
    const std::optional<PixelDepth> depth = row->conversion(options);
    if (depth && *depth != PixelDepth::Rgb24 && *depth != PixelDepth::Argb32)
        return false;
    return !row->takesProfile || row->takesProfile(image);
}
} // namespace detail

SizeLimit sizeLimit(OutputFormat format) {
    const WriterRow* row = rowOf(format);
    return row ? row->limit : SizeLimit{};
}

std::optional<double> fixedResolution(OutputFormat format) {
    const WriterRow* row = rowOf(format);
    if (!row || row->resolution <= 0.0)
        return std::nullopt;
    return row->resolution;
}

bool documentHoldsPages(OutputFormat format) {
    const WriterRow* row = rowOf(format);
    return row && row->documentHoldsPages;
}

WrittenSize writtenSize(const Image& image, OutputFormat format) {
    if (image.isNull())
        return {};
    const SizeLimit limit = sizeLimit(format);
    if (!limit.shrunk || (image.width() <= limit.maxSide && image.height() <= limit.maxSide))
        return {image.width(), image.height()};
    const detail::VipsCall call;
    try {
        // Only the header of the fitted picture is made here; no pixel is computed.
        const vips::VImage fitted = fittedIcon(ImageAccess::vips(image));
        return {fitted.width(), fitted.height()};
    } catch (const vips::VError&) {
        return {image.width(), image.height()}; // the write then fails with its own reason
    }
}

Result<std::unique_ptr<PageDocument>> beginDocument(const std::string& path, OutputFormat format,
                                                    const EncodeOptions& options) {
    const WriterRow* row = rowOf(format);
    if (!row)
        return detail::failure(path, "format", "unknown output format");
    if (!row->beginDocument)
        return detail::failure(path, "format", "the format makes no multi-page document");
    return row->beginDocument(path, options);
}

Status writeImage(const Image& source, const std::string& path, OutputFormat format,
                  const EncodeOptions& options) {
    if (source.isNull())
        return detail::failure(path, "encode", "no image");
    const WriterRow* row = rowOf(format);
    if (!row)
        return detail::failure(path, "format", "unknown output format");
    const SizeLimit limit = row->limit;
    if (limit.maxSide > 0 && !limit.shrunk &&
        (source.width() > limit.maxSide || source.height() > limit.maxSide))
        return detail::failure(path, "size",
                               "the format holds at most " + std::to_string(limit.maxSide) + " x " +
                                   std::to_string(limit.maxSide) + " pixels, not " +
                                   std::to_string(source.width()) + " x " +
                                   std::to_string(source.height()));
    // A profile the format cannot store is applied to the pixels instead of being lost.
    const Image image = coloursForOutput(source, format, options);
    const auto write = [&]() -> Status {
        try {
            const std::optional<PixelDepth> depth =
                row->convertsPages ? std::nullopt : row->conversion(options);
            const vips::VImage in = converted(image, depth);
            return row->write(WriteCall{image, in, path, options});
        } catch (const vips::VError& e) {
            return detail::vipsFailure(path, "convert", e);
        } catch (const std::exception& e) {
            return detail::failure(path, "convert", e.what());
        }
    };
    // A failed write leaves nothing behind, so one whose photo reads the same again can be
    // repeated for its reason.
    if (detail::readableAgain(ImageAccess::vips(image)))
        return detail::repeatableVipsCall(write);
    const detail::VipsCall call;
    return write();
}

} // namespace vx::imaging
