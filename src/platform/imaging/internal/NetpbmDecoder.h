#pragma once

// Inside the imaging layer only: Netpbm files (PBM, PGM, PPM in text and binary, PFM float).
// libvips 8.14's reader takes a header with several comment lines as 0 x 0 and warns only,
// and leaves maximum values other than 255 and 65535 unscaled; this one reads what the
// format allows and scales every maximum value to the full range.

#include "platform/imaging/internal/DecodedPixels.h"

namespace vx::imaging::detail {

// True when the bytes start with a Netpbm magic number (P1..P6, PF, Pf).
bool isNetpbm(Bytes head);

// The size the header gives; `head` needs to hold the header only.
Decoded<PictureSize> netpbmSize(Bytes head);

// Binary grey or colour maps of 8-bit samples at the full range (maximum value 255) that hold
// every sample: their layout, the samples starting at layout->offset of the file, as they are.
bool netpbmStoredAsDecoded(Bytes file, DecodedPixels* layout);

// Decodes the whole file. Pictures over pixelLimit are refused before anything is allocated;
// a file that ends before its last pixel fails.
Decoded<DecodedPixels> decodeNetpbm(Bytes file, std::uint64_t pixelLimit);

} // namespace vx::imaging::detail
