#pragma once

// Inside the imaging layer only: Koala Painter pictures (Commodore 64 multicolour bitmaps, the
// uncompressed form: an optional load address, 8000 bytes of bitmap, 1000 of screen colours,
// 1000 of colour memory and the background colour). No library here reads them.

#include "platform/imaging/internal/DecodedPixels.h"

namespace vx::imaging::detail {

// Koala files have no signature: the extension and the exact file size tell them.
bool isKoala(const std::string& ext, std::uint64_t fileSize);

// Always 320 x 200 (160 double-wide pixels across), for a file of a Koala size.
Decoded<PictureSize> koalaSize(Bytes head);

// 8-bit RGB in the C64's palette.
Decoded<DecodedPixels> decodeKoala(Bytes file, std::uint64_t pixelLimit);

} // namespace vx::imaging::detail
