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
        // Every writer that stores a profile writes 8-bit samples: in a linear encoding their
        // steps would show in the shadows, so such a picture goes to sRGB first.
        if (detail::linearDeepPicture(in))
            return false;
        return detail::storesProfile(format, in, options);
    } catch (const vips::VError& e) {
        detail::vipsReason(e.what());
        return false;
    }
}

Image coloursForOutput(const Image& image, OutputFormat format, const EncodeOptions& options) {
    if (keepsProfile(image, format, options))
        return image;
    const Image srgb = toSrgb(image);
    if (srgb.isNull())
        return srgb;
    // A profile that could not be kept still says what the pixels mean: sRGB now, where the
    // format stores a profile.
    const detail::VipsCall call;
    try {
        const vips::VImage& in = ImageAccess::vips(image);
        const vips::VImage& out = ImageAccess::vips(srgb);
        if (!vips_image_get_typeof(in.get_image(), VIPS_META_ICC_NAME) ||
            vips_image_get_typeof(out.get_image(), VIPS_META_ICC_NAME))
            return srgb;
        vips::VImage tagged = out.copy();
        VipsBlob* profile = vips::VImage::profile_load("srgb");
        size_t size = 0;
        const void* data = vips_blob_get(profile, &size);
        vips_image_set_blob_copy(tagged.get_image(), VIPS_META_ICC_NAME, data, size);
        vips_area_unref(VIPS_AREA(profile));
        if (!detail::storesProfile(format, tagged, options))
            return srgb;
        return ImageAccess::wrap(tagged);
    } catch (const vips::VError& e) {
        detail::vipsReason(e.what());
        return srgb;
    }
}

} // namespace vx::imaging
