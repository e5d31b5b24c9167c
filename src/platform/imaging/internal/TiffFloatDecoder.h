#pragma once

// Inside the imaging layer only: TIFFs of 64-bit float samples (as numerical tools write
// them, often with each sample in its own plane). libvips refuses that sample size, so these
// are read here through libtiff and handed on as 32-bit float, the way libvips gives any other
// float TIFF.

#include "platform/imaging/internal/DecodedPixels.h"

namespace vx::imaging::detail {

class SafeFile;

// Whether the file, whose first bytes are `head`, is a TIFF (classic or BigTIFF) whose first
// page stores 64-bit IEEE float samples. Its directory may lie anywhere in the file (writers
// often put it after the pixels).
bool isWideFloatTiff(const SafeFile& file, Bytes head);

// The size of the first page, from its directory.
Decoded<PictureSize> wideFloatTiffSize(const SafeFile& file);

// The first page as 32-bit float samples, values as stored: 1 band grey, 2 grey and alpha,
// 3 colour, 4 colour and alpha. Strips of either planar layout, any compression libtiff reads.
Decoded<DecodedPixels> decodeWideFloatTiff(Bytes file, std::uint64_t pixelLimit);

} // namespace vx::imaging::detail
