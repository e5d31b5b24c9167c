#include "platform/imaging/Image.h"

#include "platform/imaging/internal/ImageAccess.h"

#include <algorithm>
#include <malloc.h>
#include <thread>

namespace vx::imaging {

void startImaging() {
    // Photos are decoded, filtered and encoded on many threads, in buffers of megabytes. glibc
    // gives up to eight malloc arenas per core, each holding on to what was freed in it; one
    // per core keeps the peak of a batch a quarter lower at the same speed.
    mallopt(M_ARENA_MAX, std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    detail::ensureVipsStarted();
}

Image::Image() : d(std::make_shared<Impl>()) {}
Image::~Image() = default;
Image::Image(const Image&) = default;
Image& Image::operator=(const Image&) = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

bool Image::isNull() const {
    return !d || d->image.is_null();
}
int Image::width() const {
    return isNull() ? 0 : d->image.width();
}
int Image::height() const {
    return isNull() ? 0 : d->image.height();
}
int Image::bands() const {
    return isNull() ? 0 : d->image.bands();
}
bool Image::hasAlpha() const {
    return !isNull() && d->image.has_alpha();
}
int Image::sourceWidth() const {
    return !isNull() && d->sourceWidth > 0 ? d->sourceWidth : width();
}
int Image::sourceHeight() const {
    return !isNull() && d->sourceHeight > 0 ? d->sourceHeight : height();
}

int Image::bitsPerSample() const {
    if (isNull())
        return 0;
    return static_cast<int>(vips_format_sizeof(d->image.format()) * 8);
}

// libvips keeps resolution in pixels per millimetre.
static constexpr double mmPerInch = 25.4;

double Image::xResolution() const {
    return isNull() ? 0 : d->image.xres() * mmPerInch;
}
double Image::yResolution() const {
    return isNull() ? 0 : d->image.yres() * mmPerInch;
}

void Image::setResolution(double xDpi, double yDpi) {
    if (isNull())
        return;
    vips::VImage copy = d->image.copy(
        vips::VImage::option()->set("xres", xDpi / mmPerInch)->set("yres", yDpi / mmPerInch));
    d = std::make_shared<Impl>(Impl{copy});
}

} // namespace vx::imaging
