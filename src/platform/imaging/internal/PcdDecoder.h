#pragma once

// Inside the imaging layer only: Kodak Photo CD image pacs. ImageMagick's Photo CD coder
// (linked directly, always named, reading from memory) unpacks the resolution the header says
// the pac holds and turns it upright; the samples it gives are Kodak's PhotoYCC, which are
// turned into RGB here with Kodak's own display conversion.

#include "platform/imaging/internal/DecodedPixels.h"

namespace vx::imaging::detail {

// True when the bytes hold an image pac's information header ("PCD_IPI" in the second
// sector). Overview pacs (a contact sheet of a whole disc) are not photos and do not match.
bool isPcd(Bytes head);

// The size of the largest resolution the pac holds (768 x 512, 1536 x 1024 or 3072 x 2048),
// upright: a pac stored turned by a quarter is reported as portrait.
Decoded<PictureSize> pcdSize(Bytes head);

// The largest resolution as 8-bit RGB, upright. A pac cut short, or whose coded data does not
// fill the resolution its header names, fails.
Decoded<DecodedPixels> decodePcd(Bytes file, std::uint64_t pixelLimit);

// Kodak's PhotoYCC to RGB conversion for displays with the primaries of ITU-R BT.709 (those of
// sRGB), in place on interleaved luma, chroma 1, chroma 2 samples. Colours beyond white or
// outside the gamut are clipped.
void photoYccToRgb(std::span<unsigned char> samples);

} // namespace vx::imaging::detail
