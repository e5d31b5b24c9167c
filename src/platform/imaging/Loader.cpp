#include "platform/imaging/Loader.h"

#include "platform/imaging/internal/DecoderTable.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/JpegHeader.h"
#include "platform/imaging/internal/JpegReader.h"
#include "platform/imaging/internal/OpenedPhoto.h"
#include "platform/imaging/internal/PdfPages.h"
#include "platform/imaging/internal/PhotoSource.h"
#include "platform/imaging/internal/PngChecksums.h"
#include "platform/imaging/internal/RawDecoder.h"
#include "platform/imaging/internal/SafeFile.h"
#include "platform/imaging/internal/VipsCall.h"

#include <atomic>
#include <optional>
#include <string_view>

namespace vx::imaging {

using namespace detail;

namespace {

std::atomic<std::uint64_t> gPixelLimit{kDefaultPixelLimit};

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

// JPEG decodes at 1/2, 1/4 or 1/8 of its size for a fraction of the work of decoding it whole.
// A reduced decode is sharper and more aliased than a proper resample, so the smallest of those
// scales is chosen that still leaves the resize that follows at least 1.5 times the size to
// smooth (6000 x 4000 to 1600 x 1067 decodes at 1/2): on photos that keeps the result within
// about half a level of resizing the whole decode. One exception: when 1/2 gives exactly the
// size asked for (640 x 480 to 320 x 240), it is taken, and nothing is left to resize. Halving in
// the decoder keeps each block's lowest frequencies; after a JPEG encode at quality 75 the output
// is as close to a Lanczos resize of the whole decode as the bicubic resize of the whole decode
// is (within a quarter of a dB PSNR and 0.005 SSIM, even on unsoftened grain), for a twentieth of
// the decoding and resizing (bench_resize_quality). The smaller scales' blocks are too coarse for
// that. Width and height are the upright size.
int jpegShrink(int width, int height, const LoadOptions& options) {
    if (!options.resizedTo)
        return 1;
    const ReducedSize target = options.resizedTo(width, height);
    if (target.width < 1 || target.height < 1)
        return 1;
    // libvips rounds a reduced JPEG's size down.
    const auto leavesRoom = [](int reduced, int wanted) {
        return 2 * std::int64_t(reduced) >= 3 * std::int64_t(wanted);
    };
    for (const int shrink : {8, 4, 2})
        if (leavesRoom(width / shrink, target.width) && leavesRoom(height / shrink, target.height))
            return shrink;
    if (width / 2 == target.width && height / 2 == target.height)
        return 2;
    return 1;
}

} // namespace

namespace detail {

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

    if (decoder->kind == DecoderKind::Own) {
        auto image = decodeOwn(file, *decoder->own, pixelLimit());
        if (!image)
            return image.status();
        auto upright = finishLoad(file.path(), std::move(image).value(), false, pixelLimit());
        if (!upright)
            return upright.status();
        return ImageAccess::wrap(std::move(upright).value());
    }

    // PDF pages are rendered by poppler directly, as the batch's page reader renders them.
    if (decoder->kind == DecoderKind::Native &&
        std::string_view(decoder->native->format) == "pdf") {
        auto document = PdfPages::open(file);
        if (!document)
            return document.status();
        return loadPdfPage(document.value(), options);
    }
    if (decoder->kind == DecoderKind::Native && std::string_view(decoder->native->format) == "png")
        if (Status intact = checkPngChecksums(file); !intact)
            return intact;
    const bool jpeg =
        decoder->kind == DecoderKind::Native && std::string_view(decoder->native->format) == "jpeg";
    // A JPEG to be decoded reduced: its size and orientation from its markers choose the scale,
    // so that libvips reads its header once, at that scale; a small one is decoded without
    // libvips' loader.
    std::optional<JpegHeader> quick;
    if (jpeg && options.resizedTo)
        quick = readJpegHeader(file);
    Result<vips::VImage> header = vips::VImage();
    int sourceWidth = 0;
    int sourceHeight = 0;
    // The size in the file, upright.
    const auto setUpright = [&](int width, int height, bool turned) {
        sourceWidth = turned ? height : width;
        sourceHeight = turned ? width : height;
    };
    if (quick) {
        setUpright(quick->width, quick->height, quick->orientation >= 5);
    } else {
        header = openHeader(file, decoder.value(), options.page, options.pdfDpi);
        if (!header)
            return header.status();
        setUpright(header->width(), header->height(), orientationOf(header.value()) >= 5);
    }
    int shrink = 1;
    // The steps after the decoder: see finishLoad; a reduced picture keeps its size in the file.
    const auto finish = [&](vips::VImage picture, bool decodeNow) -> Result<Image> {
        auto image = finishLoad(file.path(), std::move(picture), decodeNow, pixelLimit());
        if (!image)
            return image.status();
        Image loaded = ImageAccess::wrap(std::move(image).value());
        if (shrink > 1)
            ImageAccess::setSourceSize(loaded, sourceWidth, sourceHeight);
        return loaded;
    };
    if (jpeg) {
        // The limit is on the picture in the file, however small it is decoded.
        if (Status size = checkSize(file.path(), std::uint64_t(sourceWidth),
                                    std::uint64_t(sourceHeight), pixelLimit());
            !size)
            return size;
        shrink = jpegShrink(sourceWidth, sourceHeight, options);
        // libvips' reading of the orientation is the one the picture is turned by; the scale
        // follows the upright size.
        const auto turnAsLibvips = [&](bool turned) {
            if (turned != (quick->orientation >= 5)) {
                setUpright(quick->width, quick->height, turned);
                shrink = jpegShrink(sourceWidth, sourceHeight, options);
            }
        };
        if (quick && decodesJpegDirectly(file.size(), quick->width, quick->height, shrink)) {
            bool declined = false;
            auto decoded = readJpegDirectly(
                file,
                [&](bool turned) {
                    turnAsLibvips(turned);
                    return shrink;
                },
                &declined);
            if (!declined) {
                if (!decoded)
                    return decoded.status();
                return finish(std::move(decoded).value(), true);
            }
        }
        const auto openAtShrink = [&]() -> Status {
            header = vips::VImage(); // done with the first reader before the second starts
            header = openNativeHeader(file.path(), sourceFor(file), *decoder->native, 0,
                                      options.pdfDpi, 1, shrink);
            return header ? Status() : header.status();
        };
        if (quick || shrink > 1)
            if (Status opened = openAtShrink(); !opened)
                return opened;
        if (quick) {
            const int chosen = shrink;
            turnAsLibvips(orientationOf(header.value()) >= 5);
            if (shrink != chosen)
                if (Status opened = openAtShrink(); !opened)
                    return opened;
        }
    }
    // Loaders that read through the descriptor's name must finish while the file is open.
    const bool decodeNow = !options.sequential || decoder->kind != DecoderKind::Native;
    return finish(std::move(header).value(), decodeNow);
}

Result<Image> loadPdfPage(const PdfPages& document, const LoadOptions& options) {
    auto page = document.render(options.page, options.pdfDpi, pixelLimit());
    if (!page)
        return page.status();
    auto image = finishLoad(document.path(), std::move(page).value(), true, pixelLimit());
    if (!image)
        return image.status();
    return ImageAccess::wrap(std::move(image).value());
}

Result<ImageHeader> headerOf(const SafeFile& file, std::optional<PdfPages>* pdf) {
    const std::string& path = file.path();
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
    if (decoder->kind == DecoderKind::Own) {
        auto size = ownSize(file, *decoder->own);
        if (!size)
            return size.status();
        // The size as the header gives it, as for every format; only no size at all fails.
        if (Status sized = checkSize(path, size->width, size->height, UINT64_MAX); !sized)
            return sized;
        return ImageHeader{int(size->width), int(size->height), 1, decoder->own->format};
    }
    // A PDF's header is read by poppler directly, as its pages are: libvips' loader would parse
    // the whole document once more.
    if (decoder->kind == DecoderKind::Native &&
        std::string_view(decoder->native->format) == "pdf") {
        auto document = PdfPages::open(file);
        if (!document)
            return document.status();
        const PdfPages::Size size = document->pageSize(1, LoadOptions{}.pdfDpi);
        if (Status sized = checkSize(path, size.width, size.height, UINT64_MAX); !sized)
            return sized;
        const ImageHeader header{size.width, size.height, document->count(), "pdf"};
        if (pdf)
            *pdf = std::move(document).value();
        return header;
    }
    // A JPEG's size is in its frame header: no libvips loader, no EXIF parsed for it.
    if (decoder->kind == DecoderKind::Native && std::string_view(decoder->native->format) == "jpeg")
        if (const std::optional<JpegHeader> jpeg = readJpegHeader(file))
            return ImageHeader{jpeg->width, jpeg->height, 1, "jpeg"};
    try {
        auto header = openHeader(file, decoder.value(), 1, LoadOptions{}.pdfDpi);
        if (!header)
            return header.status();
        ImageHeader info;
        info.width = header->width();
        info.height = header->height();
        info.pages = pagesOf(header.value(), decoder.value());
        info.format = formatName(decoder.value());
        return info;
    } catch (const vips::VError& e) {
        return vipsFailure(path, "read header", e.what());
    }
}

} // namespace detail

void setPixelLimit(std::uint64_t pixels) {
    gPixelLimit.store(pixels);
}
std::uint64_t pixelLimit() {
    return gPixelLimit.load();
}

Result<Image> loadImage(const std::string& path, const LoadOptions& options) {
    const VipsCall call;
    auto file = SafeFile::open(path);
    if (!file)
        return file.status();
    // The same descriptor reads the same bytes again, should the reason need a second read.
    return repeatableVipsCall([&]() -> Result<Image> {
        try {
            return loadOpened(file.value(), options);
        } catch (const vips::VError& e) {
            return vipsFailure(path, "decode", e.what());
        }
    });
}

Result<Image> materialize(const Image& image) {
    if (image.isNull())
        return Status::failure("materialize: no image");
    const VipsCall call;
    try {
        return ImageAccess::wrap(ImageAccess::vips(image).copy_memory());
    } catch (const vips::VError& e) {
        return vipsFailure("image", "decode", e.what());
    }
}

Result<ImageHeader> readHeader(const std::string& path) {
    const VipsCall call;
    auto opened = SafeFile::open(path);
    if (!opened)
        return opened.status();
    return repeatableVipsCall([&] { return headerOf(opened.value()); });
}

} // namespace vx::imaging
