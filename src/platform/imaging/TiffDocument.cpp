/*
 * Writes a multi-page TIFF through libtiff into an AtomicFile. create checks the compression and
 * depth combination and opens libtiff on a duplicated descriptor of the temporary file. Each
 * append converts and fully decodes a page, then writes one directory. finish closes libtiff and
 * commits. Impl holds the shared state; any libtiff failure sets broken, after which append and
 * finish refuse. collectError gathers libtiff's error messages into tiffError.
 */
#include "platform/imaging/TiffDocument.h"

#include "platform/imaging/AtomicFile.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/TiffMetadata.h"
#include "platform/imaging/internal/TiffPage.h"
#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace vx::imaging {

using detail::ImageAccess;

namespace {

const char* compressionName(TiffCompression c) {
    switch (c) {
    case TiffCompression::Lzw:
        return "LZW";
    case TiffCompression::Rle:
        return "PackBits";
    case TiffCompression::Jpeg:
        return "JPEG";
    case TiffCompression::Fax3:
        return "CCITT group 3";
    case TiffCompression::Fax4:
        return "CCITT group 4";
    case TiffCompression::None:
        return "no compression";
    }
    return "?";
}

const char* depthName(PixelDepth d) {
    switch (d) {
    case PixelDepth::Mono1:
        return "1 bpp";
    case PixelDepth::Grey8:
        return "8 bpp greyscale";
    case PixelDepth::Palette8:
        return "8 bpp palette";
    case PixelDepth::Rgb24:
        return "24 bpp RGB";
    case PixelDepth::Argb32:
        return "32 bpp ARGB";
    }
    return "?";
}

// CCITT codes only black and white; JPEG only continuous-tone samples.
bool combinationExists(const TiffOptions& o) {
    switch (o.compression) {
    case TiffCompression::Fax3:
    case TiffCompression::Fax4:
        return o.depth == PixelDepth::Mono1;
    case TiffCompression::Jpeg:
        return o.depth != PixelDepth::Mono1 && o.depth != PixelDepth::Palette8;
    default:
        return true;
    }
}

// Keeps only the first message as "module: text", cut to 511 characters. Later messages are
// dropped until tiffFailure clears the sink.
int collectError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* sink = static_cast<std::string*>(user);
    if (sink->empty()) {
        if (module && *module)
            *sink = std::string(module) + ": ";
        *sink += text;
    }
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

} // namespace

// pages counts the directories written so far.
struct TiffDocument::Impl {
    std::string path;
    TiffOptions options;
    AtomicFile file;
    TIFF* tif = nullptr;
    std::string tiffError;
    int pages = 0;
    bool broken = false;

    ~Impl() {
        if (tif)
            TIFFClose(tif);
    }

    Status fail(const std::string& step, const std::string& reason) {
        return detail::failure(path, step, reason);
    }
    // Marks the document broken, reports the collected libtiff message or a generic one, and
    // clears the sink for the next call.
    Status tiffFailure(const std::string& step) {
        broken = true;
        std::string reason = tiffError.empty() ? "the TIFF encoder failed" : tiffError;
        tiffError.clear();
        return fail(step, reason);
    }

    // `metadata`: the page as given, whose metadata the page carries.
    Status writePage(const vips::VImage& pixels, const vips::VImage& metadata, double xDpi,
                     double yDpi);
};

Result<TiffDocument> TiffDocument::create(const std::string& path, const TiffOptions& options) {
    if (!combinationExists(options))
        return detail::failure(path, "TIFF encoder",
                               std::string(compressionName(options.compression)) +
                                   " compression cannot store " + depthName(options.depth) +
                                   " images");
    auto file = AtomicFile::create(path);
    if (!file)
        return file.status();
    TiffDocument document;
    document.d = std::make_unique<Impl>();
    Impl& d = *document.d;
    d.path = path;
    d.options = options;
    // For example, a quality of 0 becomes 1 and 150 becomes 100.
    d.options.jpegQuality = std::clamp(options.jpegQuality, 1, 100);
    d.file = std::move(file.value());

    // libtiff closes the descriptor it is given; the temporary file keeps its own.
    const int fd = ::dup(d.file.descriptor());
    if (fd < 0)
        return d.fail("open", "cannot duplicate the file descriptor");
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, collectError, &d.tiffError);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, ignoreWarning, nullptr);
    // Opened for writing on the duplicate; the temporary path serves as libtiff's name for the
    // file.
    d.tif = TIFFFdOpenExt(fd, d.file.tempPath().c_str(), "w", opts);
    TIFFOpenOptionsFree(opts);
    if (!d.tif) {
        ::close(fd);
        return d.tiffFailure("open");
    }
    return document;
}

TiffDocument::TiffDocument() = default;
TiffDocument::~TiffDocument() = default;
TiffDocument::TiffDocument(TiffDocument&&) noexcept = default;
TiffDocument& TiffDocument::operator=(TiffDocument&&) noexcept = default;

int TiffDocument::pageCount() const {
    return d ? d->pages : 0;
}

Status TiffDocument::append(const Image& page) {
    const detail::VipsCall call;
    if (!d || !d->tif)
        return Status::failure("TIFF document: not open");
    if (d->broken)
        return d->fail("append page", "an earlier page could not be written");
    if (page.isNull())
        return d->fail("append page", "no image");
    // Only the pixels are converted. The metadata passed on below comes from the page as given.
    auto converted = convertDepth(page, d->options.depth);
    if (!converted)
        return d->fail("convert", converted.error());
    // Decode the whole page before libtiff starts a directory, so that a damaged source
    // fails here and leaves the pages before it intact.
    vips::VImage pixels;
    try {
        // copy_memory forces the full decode now rather than inside libtiff's strip writing.
        pixels = ImageAccess::vips(converted.value()).copy_memory();
    } catch (const vips::VError& e) {
        return detail::vipsFailure(d->path, "decode page", e);
    }
    return d->writePage(pixels, ImageAccess::vips(page), page.xResolution(),
                        page.yResolution());
}

Status TiffDocument::Impl::writePage(const vips::VImage& pixels, const vips::VImage& metadata,
                                     double xDpi, double yDpi) {
    // The EXIF and GPS directories go first: the page's directory points at them.
    const detail::ExifDirectories exif = detail::writeExifDirectories(tif, metadata);
    detail::PageRows rows;
    rows.data = static_cast<const uint8_t*>(pixels.data());
    rows.lineBytes = VIPS_IMAGE_SIZEOF_LINE(pixels.get_image());
    rows.width = static_cast<uint32_t>(pixels.width());
    rows.height = static_cast<uint32_t>(pixels.height());
    rows.bands = pixels.bands();

    std::optional<detail::Palette> palette;
    if (options.depth == PixelDepth::Palette8) {
        palette = detail::paletteOf(rows);
        if (!palette)
            return fail("TIFF encoder", "more than 256 colours after quantising");
    }
    const detail::Palette* colours = palette ? &*palette : nullptr;
    const detail::StripLayout layout =
        detail::setPageTags(tif, options, rows, colours, xDpi, yDpi, pages > 0);
    detail::setMetadataTags(tif, metadata, options.depth, exif);
    // A failure in either step marks the document broken. pages grows only after the directory is
    // written.
    if (!detail::writeStrips(tif, rows, options.depth, colours, layout) || !TIFFWriteDirectory(tif))
        return tiffFailure("write page");
    ++pages;
    return {};
}

Status TiffDocument::finish() {
    const detail::VipsCall call;
    if (!d || !d->tif)
        return Status::failure("TIFF document: not open");
    if (d->broken)
        return d->fail("finish", "a page could not be written");
    // A document with no pages is refused without committing.
    if (d->pages == 0)
        return d->fail("finish", "the document has no pages");
    // tif is nulled after closing so the Impl destructor does not close it again. Errors raised
    // during close land in tiffError and fail the call before commit.
    TIFFFlush(d->tif);
    TIFFClose(d->tif);
    d->tif = nullptr;
    if (!d->tiffError.empty())
        return d->tiffFailure("finish");
    return d->file.commit();
}

} // namespace vx::imaging
