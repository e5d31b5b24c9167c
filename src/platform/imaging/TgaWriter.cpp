// Truevision TGA, 24 bits per pixel, uncompressed, rows bottom to top (the layout every
// reader takes). Written here rather than by ImageMagick, whose coder stores a grey-looking
// picture as 8-bit greyscale and cannot be told otherwise through libvips.

#include "platform/imaging/internal/WriteSupport.h"

#include <array>
#include <vector>

namespace vx::imaging::detail {

Status writeTga(const vips::VImage& rgb, AtomicFile& file) {
    const std::string& path = file.targetPath();
    const int width = rgb.width();
    const int height = rgb.height();
    if (rgb.bands() != 3 || rgb.format() != VIPS_FORMAT_UCHAR)
        return failure(path, "TGA encoder", "needs an 8-bit RGB image");
    if (width > 65535 || height > 65535)
        return failure(path, "TGA encoder", "a TGA image is at most 65535 pixels wide and high");

    std::array<unsigned char, 18> header{};
    header[2] = 2; // uncompressed true colour
    header[12] = static_cast<unsigned char>(width & 0xff);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xff);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = 24;
    header[17] = 0; // origin bottom left, no alpha bits
    if (Status s = file.write(header.data(), header.size()); !s)
        return s;

    vips::VImage pixels;
    try {
        pixels = rgb.copy_memory();
    } catch (const vips::VError& e) {
        return vipsFailure(path, "decode", e);
    }
    const auto* data = static_cast<const unsigned char*>(pixels.data());
    const size_t line = size_t(width) * 3;
    std::vector<unsigned char> out(line);
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* in = data + size_t(y) * line;
        for (size_t x = 0; x < line; x += 3) {
            out[x] = in[x + 2]; // stored blue, green, red
            out[x + 1] = in[x + 1];
            out[x + 2] = in[x];
        }
        if (Status s = file.write(out.data(), out.size()); !s)
            return s;
    }
    // TGA 2.0 footer without extension or developer areas.
    static const char footer[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    return file.write(footer, sizeof footer);
}

} // namespace vx::imaging::detail
