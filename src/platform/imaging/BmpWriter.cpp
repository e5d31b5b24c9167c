// Windows bitmap, 24 bits per pixel, uncompressed, rows bottom to top with the resolution in
// the header: the layout every reader takes. Written here rather than by ImageMagick's coder,
// which took twice as long for the same bytes.

#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vx::imaging::detail {

namespace {

void put16(unsigned char* at, uint32_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* at, uint32_t v) {
    put16(at, v & 0xffff);
    put16(at + 2, v >> 16);
}

} // namespace

Status writeBmp(const vips::VImage& rgb, AtomicFile& file) {
    const std::string& path = file.targetPath();
    const int width = rgb.width();
    const int height = rgb.height();
    if (rgb.bands() != 3 || rgb.format() != VIPS_FORMAT_UCHAR)
        return failure(path, "BMP encoder", "needs an 8-bit RGB image");
    const uint64_t stride = (uint64_t(width) * 3 + 3) / 4 * 4; // rows end on 4 bytes
    constexpr uint32_t kHeaderSize = 14 + 40;
    const uint64_t fileSize = kHeaderSize + stride * uint64_t(height);
    if (fileSize > 0xffffffffu)
        return failure(path, "BMP encoder", "a BMP file holds at most 4 GB");

    std::array<unsigned char, kHeaderSize> header{};
    header[0] = 'B';
    header[1] = 'M';
    put32(&header[2], uint32_t(fileSize));
    put32(&header[10], kHeaderSize); // where the pixels start
    put32(&header[14], 40);          // BITMAPINFOHEADER
    put32(&header[18], uint32_t(width));
    put32(&header[22], uint32_t(height)); // positive: bottom row first
    put16(&header[26], 1);                // planes
    put16(&header[28], 24);               // bits per pixel; compression 0 (none)
    put32(&header[34], uint32_t(stride * uint64_t(height)));
    // Pixels per metre; libvips' resolution is in pixels per millimetre.
    put32(&header[38], uint32_t(std::lround(std::max(0.0, rgb.xres()) * 1000)));
    put32(&header[42], uint32_t(std::lround(std::max(0.0, rgb.yres()) * 1000)));
    if (Status s = file.write(header.data(), header.size()); !s)
        return s;

    return writeBgrRowsBottomUp(rgb, file, std::size_t(stride));
}

} // namespace vx::imaging::detail
