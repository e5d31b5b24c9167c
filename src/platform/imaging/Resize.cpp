#include "platform/imaging/Resize.h"

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsCall.h"

#include <cmath>
#include <string>

namespace vx::imaging {

using namespace detail;

namespace {

Status resizeFailure(const std::string& step, const std::string& reason) {
    return Status::failure("resize: " + step + ": " + reason);
}

// Nearest whole number, exact halves to the even neighbour; never below 1.
int roundedSide(double value) {
    const double r = std::nearbyint(value); // the default rounding mode is to-nearest-even
    return r < 1 ? 1 : static_cast<int>(r);
}

// Bicubic resampling to exactly width x height. Alpha is premultiplied around the resampling
// so that transparent pixels do not bleed their colour into the edges.
vips::VImage resampleExact(const vips::VImage& in, int width, int height) {
    const double hscale = double(width) / in.width();
    const double vscale = double(height) / in.height();
    const VipsBandFormat format = in.format();
    const bool alpha = in.has_alpha();

    vips::VImage work = alpha ? in.premultiply() : in;
    work = work.resize(
        hscale, vips::VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_CUBIC));
    if (alpha)
        work = work.unpremultiply().cast(format);

    // libvips rounds the scaled sides itself; settle any difference of a pixel.
    if (work.width() != width || work.height() != height) {
        if (work.width() > width || work.height() > height)
            work = work.crop(0, 0, std::min(work.width(), width), std::min(work.height(), height));
        if (work.width() < width || work.height() < height)
            work = work.embed(0, 0, width, height,
                              vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
    }
    return work;
}

Result<Image> resizeChecked(const Image& image, int width, int height) {
    const detail::VipsCall call;
    if (image.isNull())
        return resizeFailure("check", "no image");
    if (width < 1 || height < 1)
        return resizeFailure("check", "size " + std::to_string(width) + " x " +
                                          std::to_string(height) + " is not a picture size");
    if (width == image.width() && height == image.height())
        return image;
    try {
        return ImageAccess::wrap(resampleExact(ImageAccess::vips(image), width, height));
    } catch (const vips::VError& e) {
        return resizeFailure("resample", vipsReason(e.what()));
    }
}

} // namespace

Result<Image> resize(const Image& image, int width, int height) {
    return resizeChecked(image, width, height);
}

Result<Image> resizeToWidth(const Image& image, int width) {
    if (image.isNull() || width < 1)
        return resizeChecked(image, width, 1);
    return resizeChecked(image, width, roundedSide(double(width) * image.height() / image.width()));
}

Result<Image> resizeToHeight(const Image& image, int height) {
    if (image.isNull() || height < 1)
        return resizeChecked(image, 1, height);
    return resizeChecked(image, roundedSide(double(height) * image.width() / image.height()),
                         height);
}

} // namespace vx::imaging
