#pragma once

// Colour-depth conversions applied just before encoding, and clearing of source metadata.

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

namespace vx::imaging {

// The five pixel layouts the encoders take. An Image has no palette or bit packing of its
// own, so the converted image holds the pixels the layout allows, in 8-bit samples:
//  Mono1    one band, every pixel 0 or 255 (luminance thresholded at the middle grey);
//  Grey8    one band, 0..255 luminance;
//  Palette8 three bands with at most 256 distinct colours (quantised, dithered);
//  Rgb24    three bands sRGB;
//  Argb32   four bands sRGB with alpha (opaque where the source had none).
// Transparency is composed onto white wherever the layout has no alpha.
enum class PixelDepth { Mono1, Grey8, Palette8, Rgb24, Argb32 };

Result<Image> convertDepth(const Image& image, PixelDepth depth);

// A copy without the metadata the image carries from its source: EXIF, XMP, IPTC, the
// ICC profile, comments and every other attached field. Size, bands, resolution and the
// way the pixels are read (decoded on demand or held in memory) stay. An image moved in whose
// picture an earlier header change made its own, and which nothing else holds, is changed in
// place instead.
Image clearMetadata(Image image);

} // namespace vx::imaging
