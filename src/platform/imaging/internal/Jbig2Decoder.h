#pragma once

// Inside the imaging layer only: JBIG2 files (the stand-alone form with a file header, first
// page) through jbig2dec. The page size is read from the page information segment first, so
// the pixel limit holds before jbig2dec allocates the page.

#include "platform/imaging/internal/DecodedPixels.h"

namespace vx::imaging::detail {

// True when the bytes start with the JBIG2 file header.
bool isJbig2(Bytes head);

// The size the first page information segment gives.
Decoded<PictureSize> jbig2Size(Bytes head);

// The first page as 8-bit grey (black 0, white 255). A page the file does not complete fails.
Decoded<DecodedPixels> decodeJbig2(Bytes file, std::uint64_t pixelLimit);

} // namespace vx::imaging::detail
