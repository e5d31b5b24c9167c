#pragma once

// Inside the imaging layer only: the JPEG decoder for small pictures.

#include "platform/imaging/Result.h"

#include <cstdint>
#include <functional>
#include <vips/vips8>

namespace vx::imaging::detail {

class SafeFile;

// Whether a JPEG file of `fileBytes` whose frame is width x height is small enough for
// readJpegDirectly at 1/shrink: a file read whole into memory, decoded to at most a megapixel.
bool decodesJpegDirectly(std::uint64_t fileBytes, int width, int height, int shrink);

// Decodes an open JPEG with libjpeg-turbo at 1/shrink into an image in memory, in one pass on
// the calling thread, without libvips' loader, its sequential reader and its line cache. The
// image is the one libvips' JPEG loader gives with sequential access and failing on truncation:
// the same size (rounded down at a scale), bands, interpretation and resolution, the same
// fields in the same order (EXIF block and what libvips parses from it, XMP, IPTC, ICC profile,
// scan and subsampling fields, the loader's name) and the same pixels, not turned upright.
// Once the markers are read, `shrinkFor` is told whether libvips' reading of the EXIF
// orientation turns the picture (5-8) and gives the scale (1, 2, 4 or 8).
// Sets *declined, decoding nothing, when the photo is not one for this decoder: not 8-bit grey
// or RGB once decoded (CMYK, YCCK, two components), or too large at the scale chosen; the
// caller then loads it as before. Fails, with libjpeg's reason, where libvips' loader fails:
// broken markers ("read header"), a truncated file or 100 warnings on damaged data ("decode").
Result<vips::VImage> readJpegDirectly(const SafeFile& file,
                                      const std::function<int(bool turned)>& shrinkFor,
                                      bool* declined);

} // namespace vx::imaging::detail
