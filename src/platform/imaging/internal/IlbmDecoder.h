#pragma once

// Inside the imaging layer only: Amiga IFF pictures (ILBM bit planes and Deluxe Paint's
// chunky "PBM " form, plain or ByteRun1-packed; palettes of up to 256 colours, Extra Half-Brite,
// HAM6/HAM8 and 24-bit planes). No library here reads them.

#include "platform/imaging/internal/DecodedPixels.h"

namespace vx::imaging::detail {

// True when the bytes start an IFF FORM of type ILBM or PBM.
bool isIlbm(Bytes head);

// The size the bitmap header (BMHD) gives.
Decoded<PictureSize> ilbmSize(Bytes head);

// 8-bit RGB.
Decoded<DecodedPixels> decodeIlbm(Bytes file, std::uint64_t pixelLimit);

} // namespace vx::imaging::detail
