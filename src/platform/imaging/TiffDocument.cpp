#include "platform/imaging/TiffDocument.h"

#include "platform/imaging/AtomicFile.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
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

uint16_t tiffCompressionCode(TiffCompression c) {
    switch (c) {
    case TiffCompression::Lzw:
        return COMPRESSION_LZW;
    case TiffCompression::Rle:
        return COMPRESSION_PACKBITS;
    case TiffCompression::Jpeg:
        return COMPRESSION_JPEG;
    case TiffCompression::Fax3:
        return COMPRESSION_CCITTFAX3;
    case TiffCompression::Fax4:
        return COMPRESSION_CCITTFAX4;
    case TiffCompression::None:
        return COMPRESSION_NONE;
    }
    return COMPRESSION_NONE;
}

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
    Status tiffFailure(const std::string& step) {
        broken = true;
        std::string reason = tiffError.empty() ? "the TIFF encoder failed" : tiffError;
        tiffError.clear();
        return fail(step, reason);
    }

    Status writePage(const vips::VImage& pixels, double xDpi, double yDpi);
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
    d.options.jpegQuality = std::clamp(options.jpegQuality, 1, 100);
    d.file = std::move(file.value());

    // libtiff closes the descriptor it is given; the temporary file keeps its own.
    const int fd = ::dup(d.file.descriptor());
    if (fd < 0)
        return d.fail("open", "cannot duplicate the file descriptor");
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, collectError, &d.tiffError);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, ignoreWarning, nullptr);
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
    if (!d || !d->tif)
        return Status::failure("TIFF document: not open");
    if (d->broken)
        return d->fail("append page", "an earlier page could not be written");
    if (page.isNull())
        return d->fail("append page", "no image");
    auto converted = convertDepth(page, d->options.depth);
    if (!converted)
        return d->fail("convert", converted.error());
    // Decode the whole page before libtiff starts a directory, so that a damaged source
    // fails here and leaves the pages before it intact.
    vips::VImage pixels;
    try {
        pixels = ImageAccess::vips(converted.value()).copy_memory();
    } catch (const vips::VError&) {
        return detail::vipsFailure(d->path, "decode page");
    }
    return d->writePage(pixels, page.xResolution(), page.yResolution());
}

Status TiffDocument::Impl::writePage(const vips::VImage& pixels, double xDpi, double yDpi) {
    const uint32_t width = static_cast<uint32_t>(pixels.width());
    const uint32_t height = static_cast<uint32_t>(pixels.height());
    const int bands = pixels.bands();
    const auto* data = static_cast<const uint8_t*>(pixels.data());
    const size_t inLine = VIPS_IMAGE_SIZEOF_LINE(pixels.get_image());
    const PixelDepth depth = options.depth;
    const bool mono = depth == PixelDepth::Mono1;

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, mono ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, tiffCompressionCode(options.compression));
    if (xDpi > 0 && yDpi > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(xDpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(yDpi));
    }
    if (pages > 0)
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);

    int samples = bands;
    std::vector<uint8_t> indices; // palette pages: one index per pixel
    switch (depth) {
    case PixelDepth::Mono1:
        samples = 1;
        // Fax convention: 0 is white; readers of CCITT pages expect it.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        break;
    case PixelDepth::Grey8:
        samples = 1;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        break;
    case PixelDepth::Palette8: {
        samples = 1;
        std::map<uint32_t, uint8_t> index;
        std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
        indices.resize(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* p = data + y * inLine;
            for (uint32_t x = 0; x < width; ++x, p += bands) {
                const uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                auto it = index.find(key);
                if (it == index.end()) {
                    if (index.size() == 256)
                        return fail("TIFF encoder", "more than 256 colours after quantising");
                    const auto i = static_cast<uint8_t>(index.size());
                    it = index.emplace(key, i).first;
                    red[i] = uint16_t(p[0] * 257);
                    green[i] = uint16_t(p[1] * 257);
                    blue[i] = uint16_t(p[2] * 257);
                }
                indices[size_t(y) * width + x] = it->second;
            }
        }
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        break;
    }
    case PixelDepth::Rgb24:
    case PixelDepth::Argb32:
        if (options.compression == TiffCompression::Jpeg && bands == 3) {
            // Luma/chroma JPEG is what every reader expects of a JPEG-compressed TIFF.
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        }
        if (bands == 4) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        break;
    }
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);

    switch (options.compression) {
    case TiffCompression::Jpeg:
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, options.jpegQuality);
        if (samples == 3)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        break;
    case TiffCompression::Lzw:
        if (!mono && depth != PixelDepth::Palette8)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        break;
    default:
        break;
    }

    uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    if (options.compression == TiffCompression::Jpeg)
        rowsPerStrip = std::max<uint32_t>(16, rowsPerStrip / 16 * 16);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    const size_t outLine = mono ? (width + 7) / 8 : size_t(width) * samples;
    std::vector<uint8_t> strip(outLine * rowsPerStrip);
    for (uint32_t top = 0, s = 0; top < height; top += rowsPerStrip, ++s) {
        const uint32_t rows = std::min(rowsPerStrip, height - top);
        for (uint32_t r = 0; r < rows; ++r) {
            uint8_t* out = strip.data() + r * outLine;
            const uint8_t* in = data + size_t(top + r) * inLine;
            if (mono) {
                std::fill(out, out + outLine, 0);
                for (uint32_t x = 0; x < width; ++x)
                    if (in[x] < 128) // black
                        out[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else if (depth == PixelDepth::Palette8) {
                std::copy_n(indices.data() + size_t(top + r) * width, width, out);
            } else {
                std::copy_n(in, outLine, out);
            }
        }
        if (TIFFWriteEncodedStrip(tif, s, strip.data(), tmsize_t(outLine * rows)) < 0)
            return tiffFailure("write page");
    }
    if (!TIFFWriteDirectory(tif))
        return tiffFailure("write page");
    ++pages;
    return {};
}

Status TiffDocument::finish() {
    if (!d || !d->tif)
        return Status::failure("TIFF document: not open");
    if (d->broken)
        return d->fail("finish", "a page could not be written");
    if (d->pages == 0)
        return d->fail("finish", "the document has no pages");
    TIFFFlush(d->tif);
    TIFFClose(d->tif);
    d->tif = nullptr;
    if (!d->tiffError.empty())
        return d->tiffFailure("finish");
    return d->file.commit();
}

} // namespace vx::imaging
