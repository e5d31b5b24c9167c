/*
 * Detects, sizes and decodes TIFFs whose first directory stores 64-bit IEEE float samples, through
 * libtiff's client I/O callbacks over a TiffSource. Detection and sizing read the open descriptor
 * with pread, so its file position is left as it was; decoding works from bytes already in memory.
 * Each entry point opens its own libtiff handle, which keeps only libtiff's first error and drops
 * warnings. Decoding checks the tags and the pixel limit before it allocates anything, then reads
 * each row as doubles and narrows every sample to float into an interleaved buffer, scattering
 * separate planes into their slots.
 */
#include "platform/imaging/internal/TiffFloatDecoder.h"

#include "platform/imaging/internal/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <tiffio.h>
#include <unistd.h>

namespace vx::imaging::detail {

namespace {

// libtiff reading from memory, or from an open descriptor at offsets of its own (pread: the
// descriptor's shared position is never moved).
struct TiffSource {
    // Read only when fd is negative; the in-memory path copies out of it.
    Bytes bytes;
    int fd = -1;
    std::uint64_t size = 0;
    // Read position shared by readSource and seekSource; it may lie past size, and reads there
    // return 0.
    toff_t at = 0;
};

// Returns up to `size` bytes from the position, fewer at the end; e.g. a 100-byte source at 90
// asked for 32 gives n = 10.
tsize_t readSource(thandle_t h, tdata_t buffer, tsize_t size) {
    auto* m = static_cast<TiffSource*>(h);
    if (size < 0 || m->at >= m->size)
        return 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(size), m->size - m->at);
    if (m->fd < 0) {
        std::memcpy(buffer, m->bytes.data() + m->at, n);
        m->at += n;
        return tsize_t(n);
    }
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r =
            ::pread(m->fd, static_cast<char*>(buffer) + got, n - got, off_t(m->at + got));
        // A pread interrupted by a signal is retried; any other error or end of file stops the
        // loop, and libtiff sees the short count.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += std::size_t(r);
    }
    // Advances only by what was actually read.
    m->at += got;
    return tsize_t(got);
}
tsize_t writeNothing(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t seekSource(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<TiffSource*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = m->at;
    else if (whence == SEEK_END)
        base = m->size;
    // The sum is taken as given; a seek past the end is accepted, and later reads then return 0.
    m->at = base + offset;
    return m->at;
}
int closeNothing(thandle_t) {
    return 0;
}
toff_t sizeOfSource(thandle_t h) {
    return static_cast<TiffSource*>(h)->size;
}
int mapNothing(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void unmapNothing(thandle_t, tdata_t, toff_t) {}

// Formats only the first error, cut to 255 characters, so that later follow-on errors cannot hide
// its cause; returning 1 reports it as handled.
int keepFirstError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* sink = static_cast<std::string*>(user);
    if (sink->empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, fmt, ap);
        *sink = (module && *module ? std::string(module) + ": " : std::string()) + text;
    }
    return 1;
}
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// A sample in 32 bits: values beyond float's range become its largest (infinities and NaN stay).
float narrow(double v) {
    // E.g. 1e300 becomes float's largest value, -inf stays -inf, and NaN fails both comparisons
    // and passes through as a float NaN.
    constexpr double most = std::numeric_limits<float>::max();
    if (v > most && v != std::numeric_limits<double>::infinity())
        return std::numeric_limits<float>::max();
    if (v < -most && v != -std::numeric_limits<double>::infinity())
        return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// The source opened at its first directory, wherever in the file that lies; `error` gets
// libtiff's first complaint.
TiffHandle openTiff(TiffSource& source, std::string& error) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepFirstError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    // Mode "rm" opens read-only with memory mapping turned off, so libtiff reads everything
    // through readSource.
    TiffHandle tif(TIFFClientOpenExt("photo", "rm", &source, readSource, writeNothing, seekSource,
                                     closeNothing, sizeOfSource, mapNothing, unmapNothing,
                                     options));
    TIFFOpenOptionsFree(options);
    return tif;
}

// Whether the bytes start like a classic TIFF or a BigTIFF, in either byte order.
bool hasTiffSignature(Bytes head) {
    if (head.size() < 8)
        return false;
    const bool little = head[0] == 'I' && head[1] == 'I';
    const bool big = head[0] == 'M' && head[1] == 'M';
    if (!little && !big)
        return false;
    // The version word is read in the file's own byte order; e.g. "II" followed by bytes 42, 0
    // gives 42 (classic), and 43 marks BigTIFF.
    const unsigned version = little ? head[2] | (head[3] << 8) : (head[2] << 8) | head[3];
    return version == 42 || version == 43;
}

bool storesWideFloats(TIFF* tif) {
    std::uint16_t bits = 0, format = 0;
    // Defaulted reads fill in the tag's default when it is absent, so a file without SampleFormat
    // is not counted as float.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    return bits == 64 && format == SAMPLEFORMAT_IEEEFP;
}

TiffSource sourceOf(const SafeFile& file) {
    TiffSource source;
    source.fd = file.fd();
    source.size = file.size();
    return source;
}

} // namespace

bool isWideFloatTiff(const SafeFile& file, Bytes head) {
    // Checking the signature first keeps anything that is not a TIFF away from libtiff; a failed
    // open just yields false, and its error is discarded.
    if (!hasTiffSignature(head))
        return false;
    TiffSource source = sourceOf(file);
    std::string error;
    const TiffHandle tif = openTiff(source, error);
    return tif && storesWideFloats(tif.get());
}

Decoded<PictureSize> wideFloatTiffSize(const SafeFile& file) {
    TiffSource source = sourceOf(file);
    std::string error;
    const TiffHandle tif = openTiff(source, error);
    std::uint32_t width = 0, height = 0;
    if (!tif || !TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
        return Decoded<PictureSize>::failed(error.empty() ? "the directory gives no picture size"
                                                          : error);
    return {{width, height}, {}};
}

Decoded<DecodedPixels> decodeWideFloatTiff(Bytes file, std::uint64_t pixelLimit) {
    using Result = Decoded<DecodedPixels>;
    TiffSource memory;
    memory.bytes = file;
    memory.size = file.size();
    std::string error;
    const TiffHandle tif = openTiff(memory, error);
    // libtiff's own first error, when it logged one, takes precedence over the local reason.
    const auto failed = [&](const std::string& reason) {
        return Result::failed(error.empty() ? reason : error);
    };
    if (!tif)
        return failed("not a TIFF libtiff can open");

    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    if (!storesWideFloats(tif.get()))
        return Result::failed("not 64-bit float samples");
    if (samples < 1 || samples > 4)
        return Result::failed(std::to_string(samples) + " samples per pixel");
    if (TIFFIsTiled(tif.get()))
        return Result::failed("tiled 64-bit float pictures are not read");
    if (width == 0 || height == 0)
        return Result::failed("the directory gives no picture size");
    // The product is formed in 64 bits; e.g. 70000 x 70000 = 4.9e9, which would overflow 32 bits.
    if (std::uint64_t(width) * height > pixelLimit)
        return Result::failed(std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is over the limit of " + std::to_string(pixelLimit) +
                              " pixels");

    DecodedPixels pixels;
    pixels.width = int(width);
    pixels.height = int(height);
    pixels.bands = samples;
    pixels.sample = DecodedPixels::Sample::F32;
    // With a single sample both layouts store identical rows, so that case takes the contiguous
    // path.
    const bool separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
    // E.g. width 100 with 3 samples: a contiguous row holds 300 doubles, while a separate-plane
    // row holds 100 doubles of one plane.
    const std::size_t perRow = separate ? width : std::size_t(width) * samples;
    // The row buffer is sized from the tags, and libtiff writes a whole scanline into it, so any
    // other scanline size is refused before reading.
    if (std::size_t(TIFFScanlineSize64(tif.get())) != perRow * sizeof(double))
        return failed("unexpected row size");
    std::vector<double> row(perRow);
    try {
        // E.g. 1,000,000 pixels x 4 samples x 4 bytes = 16 MB; a failed allocation becomes an
        // ordinary failure instead of an exception.
        pixels.data.resize(std::size_t(width) * height * samples * sizeof(float));
    } catch (const std::bad_alloc&) {
        return Result::failed("out of memory");
    }
    auto* out = reinterpret_cast<float*>(pixels.data.data());
    const int planes = separate ? samples : 1;
    // Separate planes are read one after another, all rows of plane 0 first; each pass fills its
    // own sample slot in every pixel, so the buffer is complete only after the last plane.
    for (int plane = 0; plane < planes; ++plane) {
        for (std::uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif.get(), row.data(), y, std::uint16_t(plane)) < 0)
                return failed("row " + std::to_string(y) + " cannot be read");
            // Output rows always hold `samples` interleaved floats per pixel, whatever the source
            // layout.
            float* dest = out + std::size_t(y) * width * samples;
            if (separate) {
                for (std::uint32_t x = 0; x < width; ++x)
                    dest[std::size_t(x) * samples + plane] = narrow(row[x]);
            } else {
                for (std::size_t i = 0; i < perRow; ++i)
                    dest[i] = narrow(row[i]);
            }
        }
    }
    return {std::move(pixels), {}};
}

} // namespace vx::imaging::detail
