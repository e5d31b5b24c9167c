/*
 * Prepares decoded images for a window. toRgba8 normalises any image to 8-bit sRGB with a fourth
 * alpha band and copies it into a packed buffer, and fitWithin shrinks it proportionally. Both
 * turn libvips exceptions into failed Results with a step prefix.
 */
#include "platform/imaging/Pixels.h"

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsCall.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx::imaging {

using detail::ImageAccess;

Result<Rgba8> toRgba8(const Image& image) {
    const detail::VipsCall call;
    if (image.isNull())
        return Status::failure("display conversion: no image");
    detail::ensureVipsStarted();
    try {
        vips::VImage v = ImageAccess::vips(image);
        // Alpha presence is taken before conversion, from the image as given.
        const bool alpha = v.has_alpha();
        if (v.interpretation() != VIPS_INTERPRETATION_sRGB || v.format() != VIPS_FORMAT_UCHAR)
            v = v.colourspace(VIPS_INTERPRETATION_sRGB);
        if (v.format() != VIPS_FORMAT_UCHAR)
            v = v.cast(VIPS_FORMAT_UCHAR);
        // Colour bands first, then alpha (or an opaque one).
        vips::VImage colour =
            v.extract_band(0, vips::VImage::option()->set("n", std::min(3, v.bands())));
        if (colour.bands() < 3)
            colour = colour.bandjoin({colour, colour});
        // Uses the last band as alpha only when the source has one; otherwise a constant 255 plane
        // the size of the image makes it opaque.
        vips::VImage a = alpha && v.bands() >= 2 ? v.extract_band(v.bands() - 1)
                                                 : vips::VImage::black(v.width(), v.height())
                                                       .new_from_image(255)
                                                       .cast(VIPS_FORMAT_UCHAR);
        vips::VImage rgba = colour.bandjoin(a).cast(VIPS_FORMAT_UCHAR);
        size_t size = 0;
        // libvips allocates the buffer with GLib, so it is freed with g_free after the copy. Its
        // size is width × height × 4 with no row padding.
        void* mem = rgba.write_to_memory(&size);
        Rgba8 out;
        out.width = rgba.width();
        out.height = rgba.height();
        out.bytes.resize(size);
        std::memcpy(out.bytes.data(), mem, size);
        g_free(mem);
        return out;
    } catch (const vips::VError& e) {
        return Status::failure("display conversion: " + detail::vipsReason(e.what()));
    }
}

Result<Image> fitWithin(const Image& image, int maxWidth, int maxHeight) {
    const detail::VipsCall call;
    if (image.isNull())
        return Status::failure("fit for display: no image");
    // An image that already fits is returned as is, so the function never enlarges.
    if (image.width() <= maxWidth && image.height() <= maxHeight)
        return image;
    detail::ensureVipsStarted();
    try {
        // The smaller ratio keeps both sides inside the box. For example, 4000×3000 into 1000×1000
        // gives min(0.25, 0.333) = 0.25, so the result is 1000×750.
        const double scale =
            std::min(double(maxWidth) / image.width(), double(maxHeight) / image.height());
        vips::VImage v = ImageAccess::vips(image).resize(scale);
        return ImageAccess::wrap(v);
    } catch (const vips::VError& e) {
        return Status::failure("fit for display: " + detail::vipsReason(e.what()));
    }
}

} // namespace vx::imaging
