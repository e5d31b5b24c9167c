#include "platform/imaging/internal/PdfPages.h"

#include "platform/imaging/internal/PhotoSource.h"
#include "platform/imaging/internal/SafeFile.h"

#include <cairo.h>
#include <cmath>
#include <cstring>
#include <glib-object.h>
#include <poppler.h>

namespace vx::imaging::detail {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using PageHandle = std::unique_ptr<PopplerPage, GObjectUnref>;

// The side of a page in pixels, rounded to the nearest as libvips' loader rounds it.
std::uint64_t pixelsOf(double points, double dpi) {
    const double pixels = std::rint(points * dpi / 72.0);
    return pixels >= 1 && pixels < 1e9 ? std::uint64_t(pixels) : 0;
}

// cairo's premultiplied native-endian ARGB to straight RGBA, in place.
void toStraightRgba(unsigned char* data, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i, data += 4) {
        std::uint32_t argb;
        std::memcpy(&argb, data, 4);
        const unsigned a = argb >> 24;
        unsigned r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
        if (a != 0 && a != 255) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        data[0] = static_cast<unsigned char>(r > 255 ? 255 : r);
        data[1] = static_cast<unsigned char>(g > 255 ? 255 : g);
        data[2] = static_cast<unsigned char>(b > 255 ? 255 : b);
        data[3] = static_cast<unsigned char>(a);
    }
}

} // namespace

struct PdfPages::Impl {
    PopplerDocument* document = nullptr;
    int pages = 0;

    ~Impl() {
        if (document)
            g_object_unref(document);
    }
};

PdfPages::PdfPages() : d(std::make_unique<Impl>()) {}
PdfPages::PdfPages(PdfPages&&) noexcept = default;
PdfPages& PdfPages::operator=(PdfPages&&) noexcept = default;
PdfPages::~PdfPages() = default;

Result<PdfPages> PdfPages::open(const SafeFile& file) {
    auto bytes = file.readAll();
    if (!bytes)
        return bytes.status();
    // poppler keeps the bytes for as long as the document lives.
    auto* held = new std::vector<unsigned char>(std::move(bytes).value());
    GBytes* data = g_bytes_new_with_free_func(
        held->data(), held->size(),
        [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); }, held);
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
    g_bytes_unref(data);
    if (!document) {
        const std::string reason = error && error->message ? error->message : "not a PDF";
        if (error)
            g_error_free(error);
        return loadFailure(file.path(), "read header", reason);
    }
    PdfPages pages;
    pages.d->document = document;
    pages.d->pages = poppler_document_get_n_pages(document);
    pages.path_ = file.path();
    if (pages.d->pages < 1)
        return loadFailure(file.path(), "read header", "the document has no pages");
    return pages;
}

int PdfPages::count() const {
    return d->pages;
}

PdfPages::Size PdfPages::pageSize(int page, double dpi) const {
    if (page < 1 || page > d->pages)
        return {};
    const PageHandle handle(poppler_document_get_page(d->document, page - 1));
    if (!handle)
        return {};
    double widthPt = 0, heightPt = 0;
    poppler_page_get_size(handle.get(), &widthPt, &heightPt);
    const std::uint64_t width = pixelsOf(widthPt, dpi);
    const std::uint64_t height = pixelsOf(heightPt, dpi);
    if (width > std::uint64_t(INT32_MAX) || height > std::uint64_t(INT32_MAX))
        return {};
    return {int(width), int(height)};
}

Result<vips::VImage> PdfPages::render(int page, double dpi, std::uint64_t pixelLimit) const {
    if (page < 1 || page > d->pages)
        return loadFailure(path_, "page", "page " + std::to_string(page) + " does not exist");
    const PageHandle handle(poppler_document_get_page(d->document, page - 1));
    if (!handle)
        return loadFailure(path_, "read header", "page " + std::to_string(page) + " is damaged");
    double widthPt = 0, heightPt = 0;
    poppler_page_get_size(handle.get(), &widthPt, &heightPt);
    const std::uint64_t width = pixelsOf(widthPt, dpi);
    const std::uint64_t height = pixelsOf(heightPt, dpi);
    if (Status size = checkSize(path_, width, height, pixelLimit); !size)
        return size;
    // cairo's own limit on a surface side.
    if (width > 32767 || height > 32767)
        return loadFailure(path_, "size check",
                           std::to_string(width) + " x " + std::to_string(height) +
                               " pixels is larger than a page can be drawn");

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return loadFailure(path_, "decode", "out of memory");
    }
    cairo_t* cr = cairo_create(surface);
    // Poppler does not always paint the page's background: white paper first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, dpi / 72.0, dpi / 72.0);
    poppler_page_render(handle.get(), cr);
    cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (drawn != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return loadFailure(path_, "decode", cairo_status_to_string(drawn));
    }

    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::uint64_t row = 0; row < height; ++row)
        toStraightRgba(data + row * std::uint64_t(stride), width);
    // An ARGB32 row is always width x 4 bytes in cairo: the rows are packed.
    if (std::uint64_t(stride) != width * 4) {
        cairo_surface_destroy(surface);
        return loadFailure(path_, "decode", "unexpected row layout");
    }
    VipsImage* copied = vips_image_new_from_memory_copy(data, width * height * 4, int(width),
                                                        int(height), 4, VIPS_FORMAT_UCHAR);
    cairo_surface_destroy(surface);
    if (!copied)
        return loadFailure(path_, "decode", "out of memory");
    // The new image is ours alone: its description is set in place, as the loader sets it.
    copied->Type = VIPS_INTERPRETATION_sRGB;
    copied->Xres = copied->Yres = dpi / 25.4; // pixels per millimetre
    return vips::VImage(copied);
}

} // namespace vx::imaging::detail
