#pragma once

// Colour management. A photo's pixels mean what its embedded ICC profile says (Adobe RGB,
// Display P3, ProPhoto, a linear camera space, a CMYK press); filters, stamps, the screen and
// every format without a profile take pixels as sRGB. So pictures are transformed to sRGB
// (lcms2, relative colorimetric with black-point compensation, before any reduction to
// 8 bits) wherever their profile would otherwise be lost or ignored; only a picture written
// with its metadata to a format that stores its profile keeps its own pixels and profile.

#include "platform/imaging/Image.h"
#include "platform/imaging/Writers.h"

namespace vx::imaging {

// The picture in sRGB, without a profile. A CMYK picture without a profile is taken through
// a standard CMYK profile. Pictures that are sRGB already (untagged, or tagged with a profile
// that is sRGB in effect), grey and high-dynamic-range pictures are returned as they are, and
// so is a picture whose profile cannot be used.
Image toSrgb(const Image& image);

// Whether writeImage stores the picture's embedded profile with its pixels: the formats that
// support Capability::Profile, in colour (no grey or 1-bit output does), and PNG only when the
// PNG library accepts the profile.
bool keepsProfile(const Image& image, OutputFormat format, const EncodeOptions& options);

// What a picture whose metadata is kept is written as: itself where the format keeps its
// profile, otherwise its sRGB transform.
Image coloursForOutput(const Image& image, OutputFormat format, const EncodeOptions& options);

} // namespace vx::imaging
