#pragma once

// Inside the imaging layer only: the JPEG encoder for small pictures.

#include "platform/imaging/internal/WriteSupport.h"

namespace vx::imaging::detail {

// Whether writeJpegDirectly takes the image: 8-bit grey or RGB of at most a megapixel, which
// is computed and encoded on the calling thread. Larger pictures go through libvips' encoder,
// whose pipeline computes their strips on several threads.
bool writesJpegDirectly(const vips::VImage& in);

// Writes an image writesJpegDirectly takes into the open temporary file, byte for byte as
// libvips' encoder writes it at this quality with optimized Huffman tables: the same EXIF block
// (rebuilt from the picture's fields), XMP, IPTC and ICC markers in the same order, and the same
// chroma subsampling. Quality is 1-100.
Status writeJpegDirectly(const vips::VImage& in, AtomicFile& file, int quality);

} // namespace vx::imaging::detail
