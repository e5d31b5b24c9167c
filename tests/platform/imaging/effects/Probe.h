#pragma once

// Pixel reads for the effect tests, straight from libvips.

#include "platform/imaging/Image.h"
#include "platform/imaging/internal/ImageAccess.h"

#include <vector>

namespace vx::imaging::test {

inline vips::VImage vipsOf(const Image& image) {
    return detail::ImageAccess::vips(image);
}

inline std::vector<double> pixel(const Image& image, int x, int y) {
    return vipsOf(image).getpoint(x, y);
}

// The largest difference of any sample between two images of the same size and bands.
inline double maxDifference(const Image& a, const Image& b) {
    vips::VImage d =
        (vipsOf(a).cast(VIPS_FORMAT_DOUBLE) - vipsOf(b).cast(VIPS_FORMAT_DOUBLE)).abs();
    return d.max();
}

inline double meanDifference(const Image& a, const Image& b) {
    vips::VImage d =
        (vipsOf(a).cast(VIPS_FORMAT_DOUBLE) - vipsOf(b).cast(VIPS_FORMAT_DOUBLE)).abs();
    return d.avg();
}

// A w x h image of one colour (bands values), 8-bit.
inline Image solid(int w, int h, std::vector<double> values) {
    detail::ensureVipsStarted();
    vips::VImage v =
        (vips::VImage::black(w, h, vips::VImage::option()->set("bands", int(values.size()))) +
         values)
            .cast(VIPS_FORMAT_UCHAR);
    VipsInterpretation interpretation =
        values.size() >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W;
    return detail::ImageAccess::wrap(
        v.copy(vips::VImage::option()->set("interpretation", interpretation)).copy_memory());
}

} // namespace vx::imaging::test
