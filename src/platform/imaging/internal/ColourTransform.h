#pragma once

// Inside the imaging layer only: moving pixels from the colours their embedded ICC profile
// describes to sRGB, the colours every filter, stamp and profile-less format assumes.

#include <string>
#include <vips/vips8>

namespace vx::imaging::detail {

// Whether the image's pixels need a transform to be sRGB: a CMYK picture (with or without a
// profile), or an RGB picture whose embedded profile is not sRGB (one whose transform moves no
// colour of a sample cube by more than a level counts as sRGB). Grey, float and Lab pictures
// and untagged RGB are taken as they are.
bool needsSrgbTransform(const vips::VImage& image);

// The picture transformed to sRGB by lcms2 (relative colorimetric, black-point compensation):
// from the embedded profile, or for CMYK without one from libvips' standard CMYK profile.
// 16-bit sources stay 16-bit (the reduction to 8 bits comes later, on sRGB values); alpha
// stays. The result carries no profile. Returns the image itself when it needs no transform.
// Throws vips::VError.
vips::VImage toSrgbColours(const vips::VImage& image);

// Whether the picture has more than 8 bits per sample and an embedded RGB profile whose tone
// curves are linear (gamma 1, as raw developers export linear Rec. 2020 or ACEScg): reduced to
// 8 bits in that encoding, its shadows would band. Curves are read from the profile's rTRC,
// gTRC and bTRC tags (tables, gammas and parametric curves).
bool linearDeepPicture(const vips::VImage& image);

// Whether the PNG encoder stores the image's embedded profile (libpng refuses some).
bool pngStoresProfile(const vips::VImage& image);

} // namespace vx::imaging::detail
