#include "platform/imaging/Conversion.h"

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/WriteSupport.h"

#include <set>

namespace vx::imaging {

using detail::ImageAccess;

namespace {

vips::VImage grey8(const vips::VImage& in) {
    return detail::toSrgb8(in, false, true)
        .colourspace(VIPS_INTERPRETATION_B_W)
        .cast(VIPS_FORMAT_UCHAR);
}

// libvips has no stand-alone quantiser; its PNG encoder quantises (libimagequant, with
// dithering) when asked for a palette. Decoding that PNG gives an RGB image with at most 256
// colours, which the palette encoders then index.
vips::VImage palette8(const vips::VImage& in) {
    const vips::VImage rgb = detail::toSrgb8(in, false);
    VipsBlob* png = rgb.pngsave_buffer(vips::VImage::option()
                                           ->set("palette", true)
                                           ->set("Q", 100)
                                           ->set("dither", 1.0)
                                           ->set("bitdepth", 8)
                                           ->set("compression", 1));
    vips::VImage decoded;
    try {
        decoded = vips::VImage::pngload_buffer(png);
        decoded = decoded.copy_memory();
    } catch (...) {
        vips_area_unref(VIPS_AREA(png));
        throw;
    }
    vips_area_unref(VIPS_AREA(png));
    decoded = detail::toSrgb8(decoded, false);
    return decoded.copy(vips::VImage::option()->set("xres", in.xres())->set("yres", in.yres()));
}

} // namespace

Result<Image> convertDepth(const Image& image, PixelDepth depth) {
    const detail::VipsCall call;
    if (image.isNull())
        return Status::failure("convert: no image");
    detail::ensureVipsStarted();
    try {
        const vips::VImage& in = ImageAccess::vips(image);
        vips::VImage out;
        switch (depth) {
        case PixelDepth::Mono1:
            out = grey8(in).relational_const(VIPS_OPERATION_RELATIONAL_MOREEQ, {128});
            break;
        case PixelDepth::Grey8:
            out = grey8(in);
            break;
        case PixelDepth::Palette8:
            out = palette8(in);
            break;
        case PixelDepth::Rgb24:
            out = detail::toSrgb8(in, false);
            break;
        case PixelDepth::Argb32:
            out = detail::toSrgb8(in, true);
            break;
        }
        if (depth == PixelDepth::Mono1 || depth == PixelDepth::Grey8)
            out = out.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
        return ImageAccess::wrap(out);
    } catch (const vips::VError& e) {
        return Status::failure("convert: " + detail::vipsReason(e.what()));
    }
}

Image clearMetadata(Image image) {
    const detail::VipsCall call;
    if (image.isNull())
        return image;
    detail::ensureVipsStarted();
    // Layout fields that describe the pixels rather than the source, and libvips' mark of a
    // photo decoded on demand top to bottom: resampling keeps a strip cache behind a large
    // reduction only when it sees the mark. Without it a thread held up by a busy machine
    // asks the decoder for lines it has already passed ("out of order read").
    static const std::set<std::string> keep = {"page-height", "resolution-unit",
                                               VIPS_META_SEQUENTIAL};
    VipsImage* picture = nullptr;
    try {
        picture = ImageAccess::editable(image).get_image();
    } catch (const vips::VError& e) {
        detail::vipsReason(e.what()); // a header copy only fails when memory runs out
        return image;
    }
    gchar** fields = vips_image_get_fields(picture);
    for (gchar** f = fields; f && *f; ++f) {
        if (!keep.count(*f))
            vips_image_remove(picture, *f);
    }
    g_strfreev(fields);
    return image;
}

} // namespace vx::imaging
