#include "platform/imaging/internal/NetpbmDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace vx::imaging::detail {

namespace {

constexpr std::uint64_t kMaxSide = std::numeric_limits<std::int32_t>::max();

struct Header {
    char kind = 0; // '1'..'6', 'F' (colour float), 'f' (grey float)
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    unsigned maxValue = 1;
    double scale = 1.0; // PFM: negative means little-endian samples
    std::size_t dataStart = 0;
};

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Reads the file's tokens: numbers separated by blanks, with '#' comments to the end of a line
// allowed between any two of them (as many lines of them as the writer likes).
class Cursor {
public:
    explicit Cursor(Bytes bytes) : bytes_(bytes) {}

    void skipBlanks() {
        while (pos_ < bytes_.size()) {
            if (bytes_[pos_] == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r')
                    ++pos_;
            } else if (isSpace(bytes_[pos_])) {
                ++pos_;
            } else {
                return;
            }
        }
    }

    // A decimal number up to `max`; false at the end, on a non-digit or on a larger number.
    bool number(std::uint64_t max, std::uint64_t* out) {
        skipBlanks();
        if (pos_ >= bytes_.size() || !isDigit(bytes_[pos_]))
            return false;
        std::uint64_t value = 0;
        while (pos_ < bytes_.size() && isDigit(bytes_[pos_])) {
            value = value * 10 + (bytes_[pos_] - '0');
            if (value > max)
                return false;
            ++pos_;
        }
        *out = value;
        return true;
    }

    // One bit of a text bitmap: the digits may follow each other without blanks.
    bool bit(bool* out) {
        skipBlanks();
        if (pos_ >= bytes_.size() || (bytes_[pos_] != '0' && bytes_[pos_] != '1'))
            return false;
        *out = bytes_[pos_++] == '1';
        return true;
    }

    // A word of up to 63 characters (PFM's scale).
    bool word(std::string* out) {
        skipBlanks();
        out->clear();
        while (pos_ < bytes_.size() && !isSpace(bytes_[pos_]) && bytes_[pos_] != '#') {
            if (out->size() >= 63)
                return false;
            out->push_back(static_cast<char>(bytes_[pos_++]));
        }
        return !out->empty();
    }

    bool atEnd() const { return pos_ >= bytes_.size(); }
    unsigned char peek() const { return bytes_[pos_]; }
    void advance() { ++pos_; }
    std::size_t pos() const { return pos_; }

private:
    Bytes bytes_;
    std::size_t pos_ = 0;
};

Decoded<Header> readHeader(Bytes bytes) {
    using Result = Decoded<Header>;
    if (!isNetpbm(bytes))
        return Result::failed("not a Netpbm file");
    Header h;
    h.kind = static_cast<char>(bytes[1]);
    Cursor cursor(bytes.subspan(2));
    if (!cursor.number(kMaxSide, &h.width) || !cursor.number(kMaxSide, &h.height))
        return Result::failed("the header gives no readable picture size");
    if (h.kind == 'F' || h.kind == 'f') {
        std::string text;
        if (!cursor.word(&text))
            return Result::failed("the header has no scale");
        char* end = nullptr;
        h.scale = std::strtod(text.c_str(), &end);
        if (*end != '\0' || !std::isfinite(h.scale) || h.scale == 0.0)
            return Result::failed("the header's scale \"" + text + "\" is not a number");
    } else if (h.kind != '1' && h.kind != '4') {
        std::uint64_t maxValue = 0;
        if (!cursor.number(65535, &maxValue) || maxValue == 0)
            return Result::failed("the maximum value is not between 1 and 65535");
        h.maxValue = static_cast<unsigned>(maxValue);
    }
    // Binary samples start after exactly one blank; text samples are read as tokens.
    const bool text = h.kind == '1' || h.kind == '2' || h.kind == '3';
    if (!text) {
        if (cursor.atEnd() || !isSpace(cursor.peek()))
            return Result::failed("the header does not end where the samples begin");
        cursor.advance();
    }
    h.dataStart = 2 + cursor.pos();
    Result out;
    out.value = h;
    return out;
}

int bandsOf(char kind) {
    return kind == '3' || kind == '6' || kind == 'F' ? 3 : 1;
}

// Every maximum value maps to the full range of the sample: 1 -> 255, 1023 -> 65535; a sample
// above the maximum counts as the maximum. One table per picture rather than a division per
// sample (the division was most of the time of reading a large PPM).
class SampleScale {
public:
    explicit SampleScale(unsigned maxValue) : wide_(maxValue > 255), table_(maxValue + 1) {
        const std::uint64_t full = wide_ ? 65535 : 255;
        for (std::uint64_t v = 0; v <= maxValue; ++v)
            table_[v] = static_cast<std::uint16_t>((v * full + maxValue / 2) / maxValue);
    }

    bool wide() const { return wide_; }

    std::uint16_t operator()(std::uint64_t value) const {
        return table_[std::min<std::uint64_t>(value, table_.size() - 1)];
    }

private:
    bool wide_;
    std::vector<std::uint16_t> table_;
};

class Writer {
public:
    Writer(DecodedPixels& pixels, unsigned maxValue) : out_(pixels.data.data()), scale_(maxValue) {}

    void put(std::uint64_t value) {
        const std::uint16_t v = scale_(value);
        if (scale_.wide()) {
            std::memcpy(out_, &v, 2);
            out_ += 2;
        } else {
            *out_++ = static_cast<unsigned char>(v);
        }
    }

private:
    unsigned char* out_;
    SampleScale scale_;
};

const char* const kTruncated = "the file ends before the picture does";

Decoded<DecodedPixels> decodeText(Bytes file, const Header& h, DecodedPixels pixels) {
    Cursor cursor(file.subspan(h.dataStart));
    const std::uint64_t samples = h.width * h.height * std::uint64_t(pixels.bands);
    if (h.kind == '1') {
        unsigned char* out = pixels.data.data();
        for (std::uint64_t i = 0; i < samples; ++i) {
            bool black = false;
            if (!cursor.bit(&black))
                return Decoded<DecodedPixels>::failed(kTruncated);
            out[i] = black ? 0 : 255;
        }
    } else {
        Writer writer(pixels, h.maxValue);
        for (std::uint64_t i = 0; i < samples; ++i) {
            std::uint64_t value = 0;
            if (!cursor.number(std::numeric_limits<std::uint32_t>::max(), &value))
                return Decoded<DecodedPixels>::failed(kTruncated);
            writer.put(value);
        }
    }
    Decoded<DecodedPixels> out;
    out.value = std::move(pixels);
    return out;
}

Decoded<DecodedPixels> decodeBinary(Bytes file, const Header& h, DecodedPixels pixels) {
    const Bytes data = file.subspan(h.dataStart);
    const std::uint64_t w = h.width;
    if (h.kind == '4') {
        const std::uint64_t rowBytes = (w + 7) / 8;
        if (data.size() < rowBytes * h.height)
            return Decoded<DecodedPixels>::failed(kTruncated);
        unsigned char* out = pixels.data.data();
        for (std::uint64_t y = 0; y < h.height; ++y) {
            const unsigned char* row = data.data() + y * rowBytes;
            for (std::uint64_t x = 0; x < w; ++x)
                *out++ = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        }
    } else if (h.kind == 'F' || h.kind == 'f') {
        const int fileBands = h.kind == 'F' ? 3 : 1;
        const std::uint64_t rowSamples = w * fileBands;
        if (data.size() / 4 < rowSamples * h.height)
            return Decoded<DecodedPixels>::failed(kTruncated);
        const bool little = h.scale < 0;
        float* out = reinterpret_cast<float*>(pixels.data.data());
        // Rows are stored bottom to top; a grey map becomes three equal bands of linear light.
        for (std::uint64_t y = 0; y < h.height; ++y) {
            const unsigned char* row = data.data() + (h.height - 1 - y) * rowSamples * 4;
            for (std::uint64_t i = 0; i < rowSamples; ++i) {
                const unsigned char* s = row + i * 4;
                const std::uint32_t bits =
                    little ? std::uint32_t(s[0]) | std::uint32_t(s[1]) << 8 |
                                 std::uint32_t(s[2]) << 16 | std::uint32_t(s[3]) << 24
                           : std::uint32_t(s[3]) | std::uint32_t(s[2]) << 8 |
                                 std::uint32_t(s[1]) << 16 | std::uint32_t(s[0]) << 24;
                float v;
                std::memcpy(&v, &bits, 4);
                if (!std::isfinite(v) || v < 0)
                    v = 0;
                for (int b = 0; b < 3 / fileBands; ++b)
                    *out++ = v;
            }
        }
    } else {
        const std::uint64_t samples = w * h.height * std::uint64_t(pixels.bands);
        const unsigned size = h.maxValue > 255 ? 2 : 1;
        if (data.size() / size < samples)
            return Decoded<DecodedPixels>::failed(kTruncated);
        const unsigned char* in = data.data();
        if (h.maxValue == 255) {
            std::memcpy(pixels.data.data(), in, samples); // already the full range
        } else if (size == 1) {
            const SampleScale scale(h.maxValue);
            unsigned char* out = pixels.data.data();
            for (std::uint64_t i = 0; i < samples; ++i)
                out[i] = static_cast<unsigned char>(scale(in[i]));
        } else {
            Writer writer(pixels, h.maxValue);
            for (std::uint64_t i = 0; i < samples; ++i)
                writer.put(unsigned(in[2 * i]) << 8 | in[2 * i + 1]);
        }
    }
    Decoded<DecodedPixels> out;
    out.value = std::move(pixels);
    return out;
}

} // namespace

bool isNetpbm(Bytes head) {
    if (head.size() < 3 || head[0] != 'P')
        return false;
    const unsigned char kind = head[1];
    return ((kind >= '1' && kind <= '6') || kind == 'F' || kind == 'f') && isSpace(head[2]);
}

Decoded<PictureSize> netpbmSize(Bytes head) {
    auto header = readHeader(head);
    if (!header.ok())
        return Decoded<PictureSize>::failed(header.error);
    Decoded<PictureSize> out;
    out.value = {header.value.width, header.value.height};
    return out;
}

bool netpbmStoredAsDecoded(Bytes file, DecodedPixels* layout) {
    auto header = readHeader(file);
    if (!header.ok())
        return false;
    const Header& h = header.value;
    if ((h.kind != '5' && h.kind != '6') || h.maxValue != 255 || h.width == 0 || h.height == 0)
        return false;
    const std::uint64_t available = file.size() - h.dataStart;
    const int bands = bandsOf(h.kind);
    // Both sides at most 2^31: the product cannot overflow before it is compared.
    if (h.width * h.height > available || h.width * h.height * bands > available)
        return false; // the decoder says the file is cut short
    layout->width = static_cast<int>(h.width);
    layout->height = static_cast<int>(h.height);
    layout->bands = bands;
    layout->sample = DecodedPixels::Sample::U8;
    layout->offset = h.dataStart;
    return true;
}

Decoded<DecodedPixels> decodeNetpbm(Bytes file, std::uint64_t pixelLimit) {
    using Result = Decoded<DecodedPixels>;
    auto header = readHeader(file);
    if (!header.ok())
        return Result::failed(header.error);
    const Header& h = header.value;
    if (h.width == 0 || h.height == 0)
        return Result::failed("the header gives no picture size");
    if (h.width * h.height > pixelLimit)
        return Result::failed(std::to_string(h.width) + " x " + std::to_string(h.height) +
                              " pixels is over the limit of " + std::to_string(pixelLimit) +
                              " pixels");
    DecodedPixels pixels;
    pixels.width = static_cast<int>(h.width);
    pixels.height = static_cast<int>(h.height);
    pixels.bands = bandsOf(h.kind);
    std::size_t sampleSize = 1;
    if (h.kind == 'F' || h.kind == 'f') {
        pixels.bands = 3;
        pixels.sample = DecodedPixels::Sample::F32;
        sampleSize = 4;
    } else if (h.maxValue > 255) {
        pixels.sample = DecodedPixels::Sample::U16;
        sampleSize = 2;
    }
    try {
        pixels.data.resize(h.width * h.height * std::uint64_t(pixels.bands) * sampleSize);
    } catch (const std::bad_alloc&) {
        return Result::failed("not enough memory for the picture");
    }
    const bool text = h.kind == '1' || h.kind == '2' || h.kind == '3';
    return text ? decodeText(file, h, std::move(pixels)) : decodeBinary(file, h, std::move(pixels));
}

} // namespace vx::imaging::detail
