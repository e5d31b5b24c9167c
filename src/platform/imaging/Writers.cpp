#include "platform/imaging/Writers.h"

#include "platform/imaging/AtomicFile.h"
#include "platform/imaging/Colour.h"
#include "platform/imaging/TiffDocument.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/PngWriter.h"
#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/VipsStart.h"
#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <functional>

namespace vx::imaging {

constexpr int kMaxIconSide = 256;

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

vips::VImage converted(const Image& image, std::optional<PixelDepth> depth) {
    if (!depth)
        return ImageAccess::vips(image);
    auto result = convertDepth(image, *depth);
    if (!result)
        throw std::runtime_error(result.error());
    return ImageAccess::vips(result.value());
}

Status writeConverted(const Image& image, const std::string& path, OutputFormat format,
                      const EncodeOptions& options, const vips::VImage& in) {
    using VI = vips::VImage;
    switch (format) {
    case OutputFormat::Bmp:
        return writeWithFile(path, [&](AtomicFile& f) { return detail::writeBmp(in, f); });
    case OutputFormat::Tga:
        return writeWithFile(path, [&](AtomicFile& f) { return detail::writeTga(in, f); });
    case OutputFormat::Wbmp:
        return writeThroughMagick(in, path, "WBMP");
    case OutputFormat::Xpm:
        return writeThroughMagick(in, path, "XPM");
    case OutputFormat::Ico: {
        // An icon holds at most 256 x 256 pixels: a larger picture is made to fit, keeping its
        // proportions, rather than refused (a photo saved as an icon is meant to become one).
        vips::VImage icon = in;
        if (in.width() > kMaxIconSide || in.height() > kMaxIconSide)
            icon = in.thumbnail_image(
                kMaxIconSide,
                vips::VImage::option()->set("height", kMaxIconSide)->set("size", VIPS_SIZE_DOWN));
        return writeThroughMagick(detail::toSrgb8(icon, icon.has_alpha()), path, "ICO");
    }
    case OutputFormat::Gif:
        return writeThroughTarget(path, "GIF encoder", [&](vips::VTarget& t) {
            detail::toSrgb8(in, in.has_alpha())
                .gifsave_target(t, VI::option()
                                       ->set("interlace", options.gifInterlace)
                                       ->set("effort", detail::kGifEffort)
                                       ->set("dither", detail::kGifDither));
        });
    case OutputFormat::Jpeg:
        return writeThroughTarget(path, "JPEG encoder", [&](vips::VTarget& t) {
            // Huffman tables fitted to the picture: some 15 % smaller, the same pixels.
            in.jpegsave_target(t, VI::option()
                                      ->set("Q", clampQuality(options.jpegQuality))
                                      ->set("optimize_coding", true));
        });
    case OutputFormat::Png:
        if (detail::writesPngDirectly(in))
            return writeWithFile(path, [&](AtomicFile& f) { return detail::writePng(in, f); });
        // Adaptive row filters: photos come out about half the size of unfiltered ones.
        return writeThroughTarget(path, "PNG encoder", [&](vips::VTarget& t) {
            in.pngsave_target(t, VI::option()->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL));
        });
    case OutputFormat::Pnm:
        return writeThroughTarget(path, "PNM encoder",
                                  [&](vips::VTarget& t) { in.ppmsave_target(t); });
    case OutputFormat::Jp2:
    case OutputFormat::J2c:
        return writeWithFile(path, [&](AtomicFile& f) {
            return detail::writeJpeg2000(in, f, format == OutputFormat::J2c, options.jpeg2000Rate);
        });
    case OutputFormat::Exr:
        return writeWithFile(
            path, [&](AtomicFile& f) { return detail::writeExr(in, f, options.exrCompression); });
    case OutputFormat::Tiff: {
        auto document = TiffDocument::create(path, options.tiff);
        if (!document)
            return document.status();
        if (Status s = document->append(image); !s)
            return s;
        return document->finish();
    }
    case OutputFormat::Pdf:
        return detail::writePdfPage(image, path, options.pdfQuality, options.pdfInfo);
    }
    return detail::failure(path, "format", "unknown output format");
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
    switch (format) {
    case OutputFormat::Bmp:
    case OutputFormat::Jp2:
    case OutputFormat::J2c:
    case OutputFormat::Tga:
    case OutputFormat::Pnm:
    case OutputFormat::Xpm:
        return PixelDepth::Rgb24;
    case OutputFormat::Jpeg:
        return options.jpegDepth == PixelDepth::Grey8 ? PixelDepth::Grey8 : PixelDepth::Rgb24;
    case OutputFormat::Png:
        return options.pngDepth == PixelDepth::Argb32 ? PixelDepth::Argb32 : PixelDepth::Rgb24;
    case OutputFormat::Tiff:
        return options.tiff.depth;
    case OutputFormat::Wbmp:
        return PixelDepth::Mono1;
    case OutputFormat::Gif:
    case OutputFormat::Pdf:
    case OutputFormat::Ico:
    case OutputFormat::Exr:
        return std::nullopt;
    }
    return std::nullopt;
}

Status writeImage(const Image& source, const std::string& path, OutputFormat format,
                  const EncodeOptions& options) {
    if (source.isNull())
        return detail::failure(path, "encode", "no image");
    // A profile the format cannot store is applied to the pixels instead of being lost.
    const Image image = coloursForOutput(source, format, options);
    const auto write = [&]() -> Status {
        try {
            // The TIFF writer converts each page itself (the same path as a multi-page
            // document).
            const std::optional<PixelDepth> depth =
                format == OutputFormat::Tiff ? std::nullopt : conversionFor(format, options);
            return writeConverted(image, path, format, options, converted(image, depth));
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
