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
    VipsImage* picture = detail::ImageAccess::editable(*this).get_image();
    picture->Xres = xDpi / mmPerInch;
    picture->Yres = yDpi / mmPerInch;
}

namespace detail {

namespace {

// Hands every region asked of the copy on from the picture it copies, pixels unmoved.
int passOn(VipsRegion* out, void* sequence, void*, void*, gboolean*) {
    auto* in = static_cast<VipsRegion*>(sequence);
    VipsRect wanted = out->valid;
    if (vips_region_prepare(in, &wanted) != 0)
        return -1;
    return vips_region_region(out, in, &wanted, wanted.left, wanted.top);
}

} // namespace

// Built by hand rather than by libvips' copy operation: a header change is made for every
// photo of a batch, and the operation's object, argument table and cache entry cost more than
// the picture it makes.
vips::VImage headerCopy(const vips::VImage& in) {
    vips::VImage out(vips_image_new());
    VipsImage* raw = out.get_image();
    if (vips_image_pipelinev(raw, VIPS_DEMAND_STYLE_THINSTRIP, in.get_image(), nullptr) != 0 ||
        vips_image_generate(raw, vips_start_one, passOn, vips_stop_one, in.get_image(), nullptr) !=
            0)
        throw vips::VError();
    // The copy reads the picture for as long as it lives.
    g_object_ref(in.get_image());
    vips_object_local(raw, in.get_image());
    return out;
}

vips::VImage& ImageAccess::editable(Image& img) {
    const bool alone = img.d.use_count() == 1 && img.d->ownHeader &&
                       G_OBJECT(img.d->image.get_image())->ref_count == 1;
    if (alone) {
        img.d->sourceWidth = 0;
        img.d->sourceHeight = 0;
    } else {
        img.d = std::make_shared<Image::Impl>(Image::Impl{headerCopy(img.d->image), 0, 0, true});
    }
    return img.d->image;
}

} // namespace detail

} // namespace vx::imaging
