#include "platform/imaging/internal/TiffFloatDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <tiffio.h>

namespace vx::imaging::detail {

namespace {

constexpr std::uint16_t kTagWidth = 256;
constexpr std::uint16_t kTagHeight = 257;
constexpr std::uint16_t kTagBitsPerSample = 258;
constexpr std::uint16_t kTagSampleFormat = 339;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;

// The first directory of a TIFF, read from the bytes that hold it.
class FirstDirectory {
public:
    explicit FirstDirectory(Bytes head) : head_(head) {
        if (head.size() < 8)
            return;
        if (head[0] == 'I' && head[1] == 'I')
            little_ = true;
        else if (head[0] == 'M' && head[1] == 'M')
            little_ = false;
        else
            return;
        const std::uint64_t magic = read(2, 2);
        if (magic == 42) {
            ifd_ = read(4, 4);
        } else if (magic == 43 && head.size() >= 16 && read(4, 2) == 8) {
            big_ = true;
            ifd_ = read(8, 8);
        } else {
            return;
        }
        const std::uint64_t countSize = big_ ? 8 : 2;
        if (ifd_ < 8 || ifd_ + countSize > head.size())
            return;
        entries_ = read(ifd_, countSize);
        valid_ = ifd_ + countSize + entries_ * entrySize() <= head.size();
    }

    bool valid() const { return valid_; }

    // Component `index` of a SHORT or LONG tag, when the directory and its value are in the
    // bytes.
    std::optional<std::uint64_t> value(std::uint16_t tag, std::uint64_t index = 0) const {
        if (!valid_)
            return std::nullopt;
        const std::uint64_t first = ifd_ + (big_ ? 8 : 2);
        for (std::uint64_t i = 0; i < entries_; ++i) {
            const std::uint64_t at = first + i * entrySize();
            if (read(at, 2) != tag)
                continue;
            const std::uint64_t type = read(at + 2, 2);
            const std::uint64_t count = read(at + 4, big_ ? 8 : 4);
            const std::uint64_t size = type == kTypeShort ? 2 : type == kTypeLong ? 4 : 0;
            if (size == 0 || index >= count)
                return std::nullopt;
            const std::uint64_t inlineBytes = big_ ? 8 : 4;
            const std::uint64_t valueAt = at + (big_ ? 12 : 8);
            std::uint64_t where = valueAt;
            if (count * size > inlineBytes)
                where = read(valueAt, inlineBytes);
            where += index * size;
            if (where + size > head_.size())
                return std::nullopt;
            return read(where, size);
        }
        return std::nullopt;
    }

private:
    std::uint64_t entrySize() const { return big_ ? 20 : 12; }

    std::uint64_t read(std::uint64_t at, std::uint64_t size) const {
        std::uint64_t v = 0;
        for (std::uint64_t i = 0; i < size; ++i) {
            const std::uint64_t byte = head_[at + (little_ ? size - 1 - i : i)];
            v = (v << 8) | byte;
        }
        return v;
    }

    Bytes head_;
    bool little_ = true;
    bool big_ = false;
    bool valid_ = false;
    std::uint64_t ifd_ = 0;
    std::uint64_t entries_ = 0;
};

// libtiff reading from memory.
struct MemoryFile {
    Bytes bytes;
    toff_t at = 0;
};

tsize_t readMemory(thandle_t h, tdata_t buffer, tsize_t size) {
    auto* m = static_cast<MemoryFile*>(h);
    if (size < 0 || m->at >= m->bytes.size())
        return 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(size), m->bytes.size() - m->at);
    std::memcpy(buffer, m->bytes.data() + m->at, n);
    m->at += n;
    return tsize_t(n);
}
tsize_t writeNothing(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t seekMemory(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = m->at;
    else if (whence == SEEK_END)
        base = m->bytes.size();
    m->at = base + offset;
    return m->at;
}
int closeNothing(thandle_t) {
    return 0;
}
toff_t sizeOfMemory(thandle_t h) {
    return static_cast<MemoryFile*>(h)->bytes.size();
}
int mapNothing(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void unmapNothing(thandle_t, tdata_t, toff_t) {}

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

} // namespace

bool isWideFloatTiff(Bytes head) {
    const FirstDirectory dir(head);
    return dir.valid() && dir.value(kTagBitsPerSample) == 64u &&
           dir.value(kTagSampleFormat) == std::uint64_t(SAMPLEFORMAT_IEEEFP);
}

Decoded<PictureSize> wideFloatTiffSize(Bytes head) {
    const FirstDirectory dir(head);
    const auto width = dir.value(kTagWidth);
    const auto height = dir.value(kTagHeight);
    if (!width || !height)
        return Decoded<PictureSize>::failed("the directory gives no picture size");
    return {{*width, *height}, {}};
}

Decoded<DecodedPixels> decodeWideFloatTiff(Bytes file, std::uint64_t pixelLimit) {
    using Result = Decoded<DecodedPixels>;
    MemoryFile memory{file};
    std::string error;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepFirstError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tif(
        TIFFClientOpenExt("photo", "rm", &memory, readMemory, writeNothing, seekMemory,
                          closeNothing, sizeOfMemory, mapNothing, unmapNothing, options));
    TIFFOpenOptionsFree(options);
    const auto failed = [&](const std::string& reason) {
        return Result::failed(error.empty() ? reason : error);
    };
    if (!tif)
        return failed("not a TIFF libtiff can open");

    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, format = 0, samples = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    if (bits != 64 || format != SAMPLEFORMAT_IEEEFP)
        return Result::failed("not 64-bit float samples");
    if (samples < 1 || samples > 4)
        return Result::failed(std::to_string(samples) + " samples per pixel");
    if (TIFFIsTiled(tif.get()))
        return Result::failed("tiled 64-bit float pictures are not read");
    if (width == 0 || height == 0)
        return Result::failed("the directory gives no picture size");
    if (std::uint64_t(width) * height > pixelLimit)
        return Result::failed(std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is over the limit of " + std::to_string(pixelLimit) +
                              " pixels");

    DecodedPixels pixels;
    pixels.width = int(width);
    pixels.height = int(height);
    pixels.bands = samples;
    pixels.sample = DecodedPixels::Sample::F32;
    const bool separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
    const std::size_t perRow = separate ? width : std::size_t(width) * samples;
    if (std::size_t(TIFFScanlineSize64(tif.get())) != perRow * sizeof(double))
        return failed("unexpected row size");
    std::vector<double> row(perRow);
    try {
        pixels.data.resize(std::size_t(width) * height * samples * sizeof(float));
    } catch (const std::bad_alloc&) {
        return Result::failed("out of memory");
    }
    auto* out = reinterpret_cast<float*>(pixels.data.data());
    const int planes = separate ? samples : 1;
    for (int plane = 0; plane < planes; ++plane) {
        for (std::uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif.get(), row.data(), y, std::uint16_t(plane)) < 0)
                return failed("row " + std::to_string(y) + " cannot be read");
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
