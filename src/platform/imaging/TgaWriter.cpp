// Truevision TGA, 24 bits per pixel, uncompressed, rows bottom to top (the layout every
// reader takes). Written here rather than by ImageMagick, whose coder stores a grey-looking
// picture as 8-bit greyscale and cannot be told otherwise through libvips.

#include "platform/imaging/internal/WriteSupport.h"

#include <array>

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

    if (Status s = writeBgrRowsBottomUp(rgb, file, std::size_t(width) * 3); !s)
        return s;
    // TGA 2.0 footer without extension or developer areas.
    static const char footer[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    return file.write(footer, sizeof footer);
}

} // namespace vx::imaging::detail
