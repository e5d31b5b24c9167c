#include "platform/imaging/Loader.h"

#include "platform/imaging/internal/DecoderTable.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/PhotoSource.h"
#include "platform/imaging/internal/RawDecoder.h"
#include "platform/imaging/internal/SafeFile.h"

#include <atomic>

namespace vx::imaging {

using namespace detail;

namespace {

std::atomic<std::uint64_t> gPixelLimit{kDefaultPixelLimit};

// Turns a photo with an EXIF orientation upright and resets the tag to 1. Rotating needs the
// whole picture, so a sequential image is decoded into memory first.
vips::VImage upright(vips::VImage image, bool decoded) {
    VipsImage* raw = image.get_image();
    int orientation = 1;
    if (!vips_image_get_typeof(raw, VIPS_META_ORIENTATION) ||
        vips_image_get_int(raw, VIPS_META_ORIENTATION, &orientation) != 0) {
        vips_error_clear();
        return image;
    }
    if (orientation != 1 && !decoded)
        image = image.copy_memory();
    // Record "upright" rather than dropping the tag, so savers also rewrite the copy of it
    // in the EXIF block instead of carrying the old turn into the output.
    vips::VImage turned = image.autorot().copy();
    turned.set(VIPS_META_ORIENTATION, 1);
    return turned;
}

Result<Image> loadRaw(const SafeFile& file, int page, bool* notRaw) {
    if (page != 1) {
        *notRaw = false;
        return loadFailure(file.path(), "page", "page " + std::to_string(page) + " of 1");
    }
    auto raw = decodeRaw(file, pixelLimit(), notRaw);
    if (!raw)
        return raw.status();
    return ImageAccess::wrap(std::move(raw).value());
}

Result<Image> loadOpened(const SafeFile& file, const LoadOptions& options) {
    const std::string ext = lowerExtension(file.path());
    // Camera raw files look like TIFFs to content sniffing (their embedded preview would
    // load), so LibRaw has the first word on raw extensions. ".hdr" is mostly Radiance.
    bool rawTried = false;
    if (isRawExtension(ext) && ext != ".hdr") {
        rawTried = true;
        bool notRaw = false;
        auto image = loadRaw(file, options.page, &notRaw);
        if (image || !notRaw)
            return image;
    }
    auto decoder = identify(file, !rawTried);
    if (!decoder)
        return decoder.status();
    if (decoder->kind == DecoderKind::Raw) {
        bool notRaw = false;
        auto image = loadRaw(file, options.page, &notRaw);
        if (!image && notRaw)
            return loadFailure(file.path(), "identify", "not a photo format this program can read");
        return image;
    }
    const bool paged = decoder->kind == DecoderKind::Native && decoder->native->paged;
    if (options.page < 1 || (!paged && options.page != 1))
        return loadFailure(file.path(), "page",
                           "page " + std::to_string(options.page) + " does not exist");

    auto header = openHeader(file, decoder.value(), options.page, options.pdfDpi);
    if (!header)
        return header.status();
    vips::VImage image = std::move(header).value();
    if (Status size = checkSize(file.path(), std::uint64_t(image.width()),
                                std::uint64_t(image.height()), pixelLimit());
        !size)
        return size;

    // Loaders that read through the descriptor's name must finish while the file is open.
    const bool decodeNow = !options.sequential || decoder->kind != DecoderKind::Native;
    try {
        if (decodeNow)
            image = image.copy_memory();
        image = upright(image, decodeNow);
    } catch (const vips::VError& e) {
        return vipsFailure(file.path(), "decode", e.what());
    }
    return ImageAccess::wrap(image);
}

} // namespace

void setPixelLimit(std::uint64_t pixels) {
    gPixelLimit.store(pixels);
}
std::uint64_t pixelLimit() {
    return gPixelLimit.load();
}

Result<Image> loadImage(const std::string& path, const LoadOptions& options) {
    ensureVipsStarted();
    auto file = SafeFile::open(path);
    if (!file)
        return file.status();
    try {
        return loadOpened(file.value(), options);
    } catch (const vips::VError& e) {
        return vipsFailure(path, "decode", e.what());
    }
}

Result<Image> materialize(const Image& image) {
    if (image.isNull())
        return Status::failure("materialize: no image");
    try {
        return ImageAccess::wrap(ImageAccess::vips(image).copy_memory());
    } catch (const vips::VError& e) {
        return vipsFailure("image", "decode", e.what());
    }
}

Result<ImageHeader> readHeader(const std::string& path) {
    ensureVipsStarted();
    auto opened = SafeFile::open(path);
    if (!opened)
        return opened.status();
    const SafeFile& file = opened.value();
    const std::string ext = lowerExtension(path);
    bool rawTried = false;
    if (isRawExtension(ext) && ext != ".hdr") {
        rawTried = true;
        bool notRaw = false;
        auto raw = probeRaw(file, &notRaw);
        if (raw)
            return ImageHeader{raw->width, raw->height, 1, "raw"};
        if (!notRaw)
            return raw.status();
    }
    auto decoder = identify(file, !rawTried);
    if (!decoder)
        return decoder.status();
    if (decoder->kind == DecoderKind::Raw) {
        bool notRaw = false;
        auto raw = probeRaw(file, &notRaw);
        if (raw)
            return ImageHeader{raw->width, raw->height, 1, "raw"};
        if (notRaw)
            return loadFailure(path, "identify", "not a photo format this program can read");
        return raw.status();
    }
    try {
        auto header = openHeader(file, decoder.value(), 1, LoadOptions{}.pdfDpi);
        if (!header)
            return header.status();
        ImageHeader info;
        info.width = header->width();
        info.height = header->height();
        info.pages = pagesOf(header.value(), decoder.value());
        switch (decoder->kind) {
        case DecoderKind::Native:
            info.format = decoder->native->format;
            break;
        case DecoderKind::OpenExr:
            info.format = "exr";
            break;
        case DecoderKind::Magick:
            info.format = "magick";
            break;
        case DecoderKind::Raw:
            info.format = "raw";
            break;
        }
        return info;
    } catch (const vips::VError& e) {
        return vipsFailure(path, "read header", e.what());
    }
}

} // namespace vx::imaging
