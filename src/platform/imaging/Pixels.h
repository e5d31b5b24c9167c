#pragma once

// Pixels for display: what a window needs to draw a decoded image.

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

#include <cstdint>
#include <vector>

namespace vx::imaging {

// 8-bit RGBA pixels, rows top to bottom, 4 bytes per pixel, no row padding.
struct Rgba8 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

// Converts any image (grey, colour, 16-bit, float, with or without alpha) to 8-bit sRGB with
// alpha (opaque where the source has none) and decodes it into memory.
Result<Rgba8> toRgba8(const Image& image);

// A copy that fits inside maxWidth x maxHeight, keeping the proportions; the image itself when
// it fits already. Meant for previews of large photos, not for output.
Result<Image> fitWithin(const Image& image, int maxWidth, int maxHeight);

} // namespace vx::imaging
