// OpenEXR through the OpenEXR library: linear-light float pixels, seven compressions.

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/WriteSupport.h"

#include <Imath/half.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>
#include <ImfRgbaFile.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace vx::imaging::detail {

namespace {

// Writes to the open temporary file; remembers an I/O failure that OpenEXR's destructors
// would otherwise swallow.
class DescriptorStream : public Imf::OStream {
public:
    // The descriptor is never closed here; name is the file name OpenEXR is given for the stream.
    DescriptorStream(int fd, const char* name) : Imf::OStream(name), fd_(fd) {}

    // Loops until all n bytes are written. A short write advances by what was done (100 asked and
    // 60 written leaves 40 for the next call), an interrupted call is retried, and any other
    // failure throws through fail.
    void write(const char c[], int n) override {
        while (n > 0) {
            const ssize_t done = ::write(fd_, c, size_t(n));
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                fail();
            }
            c += done;
            n -= int(done);
        }
    }
    // The position is read from the descriptor itself, because nothing else in the stream tracks
    // it.
    uint64_t tellp() override {
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        if (at < 0)
            fail();
        return uint64_t(at);
    }
    void seekp(uint64_t pos) override {
        if (::lseek(fd_, off_t(pos), SEEK_SET) < 0)
            fail();
    }
    const std::string& error() const { return error_; }

private:
    // Only the first error text is kept, so a later failure cannot replace the cause that writeExr
    // reports.
    [[noreturn]] void fail() {
        if (error_.empty())
            error_ = std::strerror(errno);
        throw std::runtime_error(error_);
    }
    int fd_;
    std::string error_;
};

// How one ExrCompression is written: the OpenEXR compression, the sample type of every channel,
// and whether the luminance/chroma writer is used.
struct Layout {
    Imf::Compression compression;
    Imf::PixelType pixels;
    bool lumaChroma;
};

// Float and Pxr24 store 32-bit floats and the others store half floats; Lc is PIZ through the
// luminance/chroma writer. A value outside the enumeration falls back to PIZ with halves.
Layout layoutFor(ExrCompression c) {
    switch (c) {
    case ExrCompression::Piz:
        return {Imf::PIZ_COMPRESSION, Imf::HALF, false};
    case ExrCompression::Float:
        return {Imf::NO_COMPRESSION, Imf::FLOAT, false};
    case ExrCompression::None:
        return {Imf::NO_COMPRESSION, Imf::HALF, false};
    case ExrCompression::Zip:
        return {Imf::ZIP_COMPRESSION, Imf::HALF, false};
    case ExrCompression::Pxr24:
        return {Imf::PXR24_COMPRESSION, Imf::FLOAT, false};
    case ExrCompression::B44:
        return {Imf::B44_COMPRESSION, Imf::HALF, false};
    case ExrCompression::Lc:
        return {Imf::PIZ_COMPRESSION, Imf::HALF, true};
    }
    return {Imf::PIZ_COMPRESSION, Imf::HALF, false};
}

// Linear-light RGB(A) floats, alpha 0..1.
vips::VImage linearFloat(const vips::VImage& in) {
    vips::VImage x = in;
    // Anything not already scRGB goes to 8-bit sRGB, keeping alpha, and then to linear scRGB;
    // scRGB input is only cut down to its first four bands.
    if (x.guess_interpretation() != VIPS_INTERPRETATION_scRGB) {
        x = toSrgb8(x, x.has_alpha());
        x = x.colourspace(VIPS_INTERPRETATION_scRGB);
    } else if (x.bands() > 4) {
        x = x.extract_band(0, vips::VImage::option()->set("n", 4));
    }
    x = x.cast(VIPS_FORMAT_FLOAT);
    // libvips keeps alpha at 0..255 in every format; OpenEXR's alpha is coverage 0..1.
    if (x.bands() == 4)
        x = x.extract_band(0, vips::VImage::option()->set("n", 3))
                .bandjoin(x[3] / 255.0)
                .cast(VIPS_FORMAT_FLOAT);
    return x;
}

// Rows fetched and converted at a time. Example: 1000 pixels wide with four half channels gives an
// 8-byte pixel stride, an 8000-byte row and a 512000-byte buffer.
constexpr int kChunk = 64;

void writeChannels(const vips::VImage& pixels, Imf::OStream& stream, const Layout& layout) {
    const int width = pixels.width();
    const int height = pixels.height();
    const int bands = pixels.bands();
    Imf::Header header(width, height);
    header.compression() = layout.compression;
    // Channels are named in band order, so three bands give R, G and B, and a fourth band gives A.
    static const char* names[] = {"R", "G", "B", "A"};
    for (int c = 0; c < bands; ++c)
        header.channels().insert(names[c], Imf::Channel(layout.pixels));
    Imf::OutputFile out(stream, header);
    // The frame buffer must hold the file's own pixel type: samples are converted here.
    const bool half = layout.pixels == Imf::HALF;
    // Samples interleave in the buffer as they do in libvips, so each channel's slice starts c
    // samples into a pixel and steps by a whole pixel.
    const size_t sampleSize = half ? sizeof(Imath::half) : sizeof(float);
    const size_t xStride = sampleSize * bands;
    const size_t yStride = xStride * width;
    std::vector<char> buffer(yStride * kChunk);
    RowReader reader(pixels);
    for (int top = 0; top < height; top += kChunk) {
        const int rows = std::min(kChunk, height - top);
        reader.fetch(top, rows);
        for (int y = 0; y < rows; ++y) {
            const auto* in = reinterpret_cast<const float*>(reader.row(top + y));
            char* line = buffer.data() + y * yStride;
            const size_t samples = size_t(width) * bands;
            if (half) {
                auto* o = reinterpret_cast<Imath::half*>(line);
                for (size_t i = 0; i < samples; ++i)
                    o[i] = Imath::half(in[i]);
            } else {
                std::memcpy(line, in, samples * sizeof(float));
            }
        }
        Imf::FrameBuffer frame;
        for (int c = 0; c < bands; ++c)
            frame.insert(names[c], Imf::Slice::Make(layout.pixels, buffer.data() + c * sampleSize,
                                                    IMATH_NAMESPACE::V2i(0, top), width, rows,
                                                    xStride, yStride));
        out.setFrameBuffer(frame);
        // Writes the next rows scanlines; chunks go in order from the top, as the header's default
        // line order expects.
        out.writePixels(rows);
    }
}

void writeLumaChroma(const vips::VImage& pixels, Imf::OStream& stream) {
    const int width = pixels.width();
    const int height = pixels.height();
    const int bands = pixels.bands();
    Imf::Header header(width, height);
    header.compression() = Imf::PIZ_COMPRESSION;
    // The RGBA writer converts to luminance and chroma itself; WRITE_YCA adds alpha only when
    // there are four bands.
    Imf::RgbaOutputFile out(stream, header, bands == 4 ? Imf::WRITE_YCA : Imf::WRITE_YC);
    RowReader reader(pixels);
    std::vector<Imf::Rgba> buffer(size_t(width) * kChunk);
    for (int top = 0; top < height; top += kChunk) {
        const int rows = std::min(kChunk, height - top);
        reader.fetch(top, rows);
        for (int y = 0; y < rows; ++y) {
            const auto* p = reinterpret_cast<const float*>(reader.row(top + y));
            Imf::Rgba* o = buffer.data() + size_t(y) * width;
            // Without a fourth band alpha is set to 1, which WRITE_YC does not store.
            for (int x = 0; x < width; ++x, p += bands)
                o[x] = Imf::Rgba(p[0], p[1], p[2], bands == 4 ? p[3] : 1.0f);
        }
        // OpenEXR addresses pixel (x, y) as base + x + y * width; the chunk holds rows from
        // top, so the base lies before it (computed as an address, never dereferenced).
        const auto base = reinterpret_cast<std::uintptr_t>(buffer.data()) -
                          std::uintptr_t(top) * width * sizeof(Imf::Rgba);
        // An x stride of 1 and a y stride of width pixels match the buffer's packed rows.
        out.setFrameBuffer(reinterpret_cast<Imf::Rgba*>(base), 1, size_t(width));
        out.writePixels(rows);
    }
}

} // namespace

// Conversion failures are reported as convert. During writing, a libvips error means the pixels
// could not be computed (decode), and any other exception, a descriptor failure included, is
// reported as coming from the OpenEXR encoder.
Status writeExr(const vips::VImage& image, AtomicFile& file, ExrCompression compression) {
    const std::string& path = file.targetPath();
    const Layout layout = layoutFor(compression);
    vips::VImage pixels;
    try {
        pixels = linearFloat(image);
    } catch (const vips::VError& e) {
        return vipsFailure(path, "convert", e);
    }
    DescriptorStream stream(file.descriptor(), file.tempPath().c_str());
    try {
        if (layout.lumaChroma)
            writeLumaChroma(pixels, stream);
        else
            writeChannels(pixels, stream, layout);
    } catch (const vips::VError& e) {
        return vipsFailure(path, "decode", e);
    } catch (const std::exception& e) {
        return failure(path, "OpenEXR encoder", e.what());
    }
    // An I/O failure that fail() recorded, but whose exception OpenEXR caught, is still reported
    // here.
    if (!stream.error().empty())
        return failure(path, "OpenEXR encoder", stream.error());
    return {};
}

} // namespace vx::imaging::detail
