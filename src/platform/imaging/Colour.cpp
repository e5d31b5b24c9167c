#include "platform/imaging/Colour.h"

#include "platform/imaging/internal/ColourTransform.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/WriteSupport.h"

namespace vx::imaging {

using detail::ImageAccess;

Image toSrgb(const Image& image) {
    if (image.isNull())
        return image;
    const detail::VipsCall call;
    detail::ensureVipsStarted();
    try {
        const vips::VImage& in = ImageAccess::vips(image);
        vips::VImage out = detail::toSrgbColours(in);
        if (out.get_image() == in.get_image())
            return image;
        return ImageAccess::wrap(out);
    } catch (const vips::VError& e) {
        // A profile lcms2 cannot use: the pixels go on as they are, as before colour
        // management (the photo is not lost for it).
        detail::vipsReason(e.what());
        return image;
    }
}

bool keepsProfile(const Image& image, OutputFormat format, const EncodeOptions& options) {
    if (image.isNull())
        return false;
    const detail::VipsCall call;
    detail::ensureVipsStarted();
    const vips::VImage& in = ImageAccess::vips(image);
    // A CMYK picture is written in RGB: its profile no longer describes the pixels.
    if (in.interpretation() == VIPS_INTERPRETATION_CMYK)
        return false;
    try {
        return detail::storesProfile(format, in, options);
    } catch (const vips::VError& e) {
        detail::vipsReason(e.what());
        return false;
    }
}

Image coloursForOutput(const Image& image, OutputFormat format, const EncodeOptions& options) {
    return keepsProfile(image, format, options) ? image : toSrgb(image);
}

} // namespace vx::imaging
