#include "platform/imaging/internal/IlbmDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace vx::imaging::detail {

namespace {

unsigned be16(const unsigned char* p) {
    return unsigned(p[0]) << 8 | p[1];
}
std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Chunks {
    bool chunky = false; // "PBM ": one byte per pixel instead of bit planes
    Bytes bmhd, cmap, camg, body;
};

constexpr std::uint32_t kHam = 0x800;
constexpr std::uint32_t kHalfBrite = 0x80;

// The chunks we read; the walk stops at the end of the FORM or of the file.
Decoded<Chunks> findChunks(Bytes file) {
    using Result = Decoded<Chunks>;
    if (!isIlbm(file))
        return Result::failed("not an IFF picture");
    Chunks c;
    c.chunky = std::memcmp(file.data() + 8, "PBM ", 4) == 0;
    const std::size_t end =
        std::min<std::uint64_t>(file.size(), 8 + std::uint64_t(be32(file.data() + 4)));
    std::size_t pos = 12;
    while (pos + 8 <= end) {
        const unsigned char* id = file.data() + pos;
        const std::uint64_t size = be32(id + 4);
        const std::size_t data = pos + 8;
        const std::size_t length = std::size_t(std::min<std::uint64_t>(size, end - data));
        const Bytes chunk = file.subspan(data, length);
        if (std::memcmp(id, "BMHD", 4) == 0)
            c.bmhd = chunk;
        else if (std::memcmp(id, "CMAP", 4) == 0)
            c.cmap = chunk;
        else if (std::memcmp(id, "CAMG", 4) == 0)
            c.camg = chunk;
        else if (std::memcmp(id, "BODY", 4) == 0)
            c.body = chunk;
        if (size > end - data)
            break;
        pos = data + std::size_t(size) + (size & 1); // chunks are padded to even lengths
    }
    if (c.bmhd.size() < 20)
        return Result::failed("the picture has no bitmap header");
    Result out;
    out.value = c;
    return out;
}

// Unpacks one row of `count` bytes, plain or ByteRun1; false when the body ends first.
class BodyReader {
public:
    BodyReader(Bytes body, bool packed) : body_(body), packed_(packed) {}

    bool row(unsigned char* out, std::size_t count) {
        if (!packed_) {
            if (body_.size() - pos_ < count)
                return false;
            std::memcpy(out, body_.data() + pos_, count);
            pos_ += count;
            return true;
        }
        std::size_t got = 0;
        while (got < count) {
            if (pos_ >= body_.size())
                return false;
            const int n = static_cast<signed char>(body_[pos_++]);
            if (n >= 0) {
                const std::size_t run = std::size_t(n) + 1;
                if (body_.size() - pos_ < run || count - got < run)
                    return false;
                std::memcpy(out + got, body_.data() + pos_, run);
                pos_ += run;
                got += run;
            } else if (n != -128) {
                const std::size_t run = std::size_t(1 - n);
                if (pos_ >= body_.size() || count - got < run)
                    return false;
                std::memset(out + got, body_[pos_++], run);
                got += run;
            }
        }
        return true;
    }

private:
    Bytes body_;
    bool packed_;
    std::size_t pos_ = 0;
};

using Palette = std::array<std::array<unsigned char, 3>, 256>;

Palette paletteOf(Bytes cmap, int planes, bool halfBrite) {
    Palette palette{};
    const std::size_t colours = std::min<std::size_t>(cmap.size() / 3, 256);
    if (colours == 0) {
        // No palette: a grey ramp over the plane count.
        const unsigned top = planes >= 8 ? 255 : (1u << planes) - 1;
        for (unsigned i = 0; i < 256; ++i) {
            const auto v = static_cast<unsigned char>(std::min(i, top) * 255 / std::max(top, 1u));
            palette[i] = {v, v, v};
        }
        return palette;
    }
    // Old writers stored 4-bit colours in the high nibble only: stretch them to full range.
    bool fourBit = true;
    for (std::size_t i = 0; i < colours * 3; ++i)
        fourBit = fourBit && (cmap[i] & 0x0f) == 0;
    for (std::size_t i = 0; i < colours; ++i)
        for (int c = 0; c < 3; ++c) {
            const unsigned char v = cmap[i * 3 + std::size_t(c)];
            palette[i][std::size_t(c)] = fourBit ? static_cast<unsigned char>(v | v >> 4) : v;
        }
    if (halfBrite)
        for (std::size_t i = 0; i < 32; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                palette[i + 32][c] = palette[i][c] >> 1;
    return palette;
}

} // namespace

bool isIlbm(Bytes head) {
    return head.size() >= 12 && std::memcmp(head.data(), "FORM", 4) == 0 &&
           (std::memcmp(head.data() + 8, "ILBM", 4) == 0 ||
            std::memcmp(head.data() + 8, "PBM ", 4) == 0);
}

Decoded<PictureSize> ilbmSize(Bytes head) {
    auto chunks = findChunks(head);
    if (!chunks.ok())
        return Decoded<PictureSize>::failed(chunks.error);
    Decoded<PictureSize> out;
    out.value = {be16(chunks.value.bmhd.data()), be16(chunks.value.bmhd.data() + 2)};
    return out;
}

Decoded<DecodedPixels> decodeIlbm(Bytes file, std::uint64_t pixelLimit) {
    using Result = Decoded<DecodedPixels>;
    auto found = findChunks(file);
    if (!found.ok())
        return Result::failed(found.error);
    const Chunks& c = found.value;
    const unsigned width = be16(c.bmhd.data());
    const unsigned height = be16(c.bmhd.data() + 2);
    const int planes = c.bmhd[8];
    const bool mask = c.bmhd[9] == 1;
    const unsigned compression = c.bmhd[10];
    if (width == 0 || height == 0)
        return Result::failed("the header gives no picture size");
    if (std::uint64_t(width) * height > pixelLimit)
        return Result::failed(std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is over the limit of " + std::to_string(pixelLimit) +
                              " pixels");
    if (compression > 1)
        return Result::failed("compression " + std::to_string(compression) + " is not supported");
    if (c.chunky ? planes != 8 : !((planes >= 1 && planes <= 8) || planes == 24))
        return Result::failed(std::to_string(planes) + " bit planes are not supported");
    if (c.body.empty())
        return Result::failed("the picture has no pixels (no BODY)");
    const std::uint32_t mode = c.camg.size() >= 4 ? be32(c.camg.data()) : 0;
    const bool ham = (mode & kHam) && (planes == 6 || planes == 8);
    const Palette palette = paletteOf(c.cmap, planes, (mode & kHalfBrite) && planes == 6);

    DecodedPixels pixels;
    pixels.width = int(width);
    pixels.height = int(height);
    pixels.bands = 3;
    std::vector<unsigned char> row;
    const std::size_t planeBytes = ((std::size_t(width) + 15) / 16) * 2;
    const std::size_t rowBytes =
        c.chunky ? width + (width & 1) : planeBytes * std::size_t(planes + (mask ? 1 : 0));
    try {
        pixels.data.resize(std::size_t(width) * height * 3);
        row.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        return Result::failed("not enough memory for the picture");
    }
    BodyReader body(c.body, compression == 1);
    unsigned char* out = pixels.data.data();
    for (unsigned y = 0; y < height; ++y) {
        if (!body.row(row.data(), rowBytes))
            return Result::failed("the file ends before the picture does");
        std::array<unsigned char, 3> held = palette[0]; // HAM modifies the pixel to its left
        for (unsigned x = 0; x < width; ++x) {
            std::uint32_t value = 0;
            if (c.chunky) {
                value = row[x];
            } else {
                for (int p = 0; p < planes; ++p) {
                    const unsigned char byte = row[std::size_t(p) * planeBytes + x / 8];
                    value |= std::uint32_t((byte >> (7 - x % 8)) & 1) << p;
                }
            }
            std::array<unsigned char, 3> rgb;
            if (planes == 24) {
                rgb = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                       static_cast<unsigned char>(value >> 16)};
            } else if (ham) {
                const int low = planes - 2;
                const unsigned control = value >> low;
                const unsigned v = value & ((1u << low) - 1);
                const auto level =
                    static_cast<unsigned char>(low == 4 ? v * 17 : (v << 2) | (v >> 4));
                rgb = held;
                if (control == 0)
                    rgb = palette[v];
                else if (control == 1)
                    rgb[2] = level;
                else if (control == 2)
                    rgb[0] = level;
                else
                    rgb[1] = level;
            } else {
                rgb = palette[value & 0xff];
            }
            held = rgb;
            *out++ = rgb[0];
            *out++ = rgb[1];
            *out++ = rgb[2];
        }
    }
    Result result;
    result.value = std::move(pixels);
    return result;
}

} // namespace vx::imaging::detail
