/*
 * Builds a PDF on a cairo PDF surface whose output streams through Impl::write into an AtomicFile.
 * begin creates the surface and sets the document texts. addImage keeps each image as JPEG bytes
 * plus its dpi. startPage, drawImage and endPage make one page at a time, and setPageSize affects
 * only the next startPage. drawImage decodes the JPEG into a cairo surface and attaches the
 * original bytes as mime data. finish ends the surface and commits the file only when every status
 * is clean.
 */
#include "platform/imaging/PdfDocument.h"

#include "platform/imaging/AtomicFile.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace vx::imaging {

using detail::ImageAccess;

namespace {

// A4 portrait until the first page gets its own size.
constexpr double kDefaultWidth = 595.0;
constexpr double kDefaultHeight = 842.0;

// Pixel size is that of the encoded JPEG. The dpi values feed placedSize and are 72 when the image
// gave none.
struct EmbeddedImage {
    std::vector<unsigned char> jpeg;
    int width = 0;
    int height = 0;
    double xDpi = 72;
    double yDpi = 72;
};

} // namespace

// surface lives from begin until finish. page is non-null only between startPage and endPage.
// pages counts pages ended without error. writeError keeps the first failure reported by the file.
struct PdfDocument::Impl {
    std::string path;
    AtomicFile file;
    cairo_surface_t* surface = nullptr;
    cairo_t* page = nullptr;
    int quality = 75;
    std::vector<EmbeddedImage> images;
    PageSize nextSize{kDefaultWidth, kDefaultHeight};
    int pages = 0;
    bool discarding = false;
    std::string writeError;

    ~Impl() {
        discarding = true; // cairo finishes a dropped surface; those bytes go nowhere
        if (page)
            cairo_destroy(page);
        if (surface)
            cairo_surface_destroy(surface);
    }

    // Stream callback for cairo. The closure is the Impl passed in begin, and its address stays
    // fixed because Impl sits behind a unique_ptr that moves with the document. Only the first
    // write error is recorded.
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<Impl*>(closure);
        if (self->discarding)
            return CAIRO_STATUS_SUCCESS;
        if (Status s = self->file.write(data, length); !s) {
            if (self->writeError.empty())
                self->writeError = s.error();
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    Status fail(const std::string& step, const std::string& reason) const {
        return detail::failure(path, step, reason);
    }

    // The surface status is checked before the page's. A recorded writeError is preferred to
    // cairo's generic write-error text.
    Status cairoStatus(const std::string& step) const {
        cairo_status_t status = cairo_surface_status(surface);
        if (status == CAIRO_STATUS_SUCCESS && page)
            status = cairo_status(page);
        if (status == CAIRO_STATUS_SUCCESS)
            return {};
        return fail(step, writeError.empty() ? cairo_status_to_string(status) : writeError);
    }
};

Result<PdfDocument> PdfDocument::begin(const std::string& path, const PdfInfo& info,
                                       int imageQuality) {
    detail::ensureVipsStarted();
    auto file = AtomicFile::create(path);
    if (!file)
        return file.status();
    PdfDocument document;
    document.d = std::make_unique<Impl>();
    Impl& d = *document.d;
    d.path = path;
    d.file = std::move(file.value());
    // For example, 0 becomes 1 and 150 becomes 100.
    d.quality = std::clamp(imageQuality, 1, 100);
    // Created at the A4 default; startPage sets each real page size.
    d.surface =
        cairo_pdf_surface_create_for_stream(&Impl::write, &d, kDefaultWidth, kDefaultHeight);
    // Returning drops the document without commit, and the destructor discards whatever cairo
    // still writes.
    if (Status s = d.cairoStatus("begin"); !s)
        return s;
    // These pointers into info are used only within begin.
    const std::pair<cairo_pdf_metadata_t, const std::string*> fields[] = {
        {CAIRO_PDF_METADATA_TITLE, &info.title},     {CAIRO_PDF_METADATA_AUTHOR, &info.author},
        {CAIRO_PDF_METADATA_SUBJECT, &info.subject}, {CAIRO_PDF_METADATA_KEYWORDS, &info.keywords},
        {CAIRO_PDF_METADATA_CREATOR, &info.creator},
    };
    for (const auto& [key, text] : fields)
        if (!text->empty())
            cairo_pdf_surface_set_metadata(d.surface, key, text->c_str());
    return document;
}

PdfDocument::PdfDocument() = default;
PdfDocument::~PdfDocument() = default;
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;

// An empty handle reports 0, as pageCount does.
int PdfDocument::imageCount() const {
    return d ? static_cast<int>(d->images.size()) : 0;
}
int PdfDocument::pageCount() const {
    return d ? d->pages : 0;
}

Result<int> PdfDocument::addImage(const Image& image) {
    const detail::VipsCall call;
    // This also fails after finish, which clears the surface.
    if (!d || !d->surface)
        return Status::failure("PDF document: not open");
    if (image.isNull())
        return d->fail("add image", "no image");
    EmbeddedImage embedded;
    try {
        // JPEG has no alpha: transparency is composed onto white paper.
        const vips::VImage pixels = detail::toSrgb8(ImageAccess::vips(image), false, true);
        // strip leaves the source photo's metadata out of the embedded JPEG.
        VipsBlob* blob = pixels.jpegsave_buffer(vips::VImage::option()
                                                    ->set("Q", d->quality)
                                                    ->set("strip", true)
                                                    ->set("interlace", false));
        size_t size = 0;
        const auto* bytes = static_cast<const unsigned char*>(vips_blob_get(blob, &size));
        embedded.jpeg.assign(bytes, bytes + size);
        // The bytes are copied into the vector before the blob is released.
        vips_area_unref(VIPS_AREA(blob));
        embedded.width = pixels.width();
        embedded.height = pixels.height();
    } catch (const vips::VError& e) {
        return detail::vipsFailure(d->path, "add image", e);
    }
    // A zero or negative resolution falls back to 72 dpi.
    embedded.xDpi = image.xResolution() > 0 ? image.xResolution() : 72.0;
    embedded.yDpi = image.yResolution() > 0 ? image.yResolution() : 72.0;
    d->images.push_back(std::move(embedded));
    // The number is the new count, so the first image is 1.
    return static_cast<int>(d->images.size());
}

Result<PageSize> PdfDocument::placedSize(int n) const {
    if (!d || n < 1 || n > imageCount())
        return Status::failure("PDF document: there is no image " + std::to_string(n));
    const EmbeddedImage& image = d->images[size_t(n - 1)];
    // For example, 1200 px at 300 dpi gives 1200 * 72 / 300 = 288 points, which is 4 inches.
    return PageSize{image.width * 72.0 / image.xDpi, image.height * 72.0 / image.yDpi};
}

Status PdfDocument::setPageSize(double width, double height) {
    if (!d || !d->surface)
        return Status::failure("PDF document: not open");
    // The negated comparison also rejects NaN, and isfinite rejects infinity.
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return d->fail("page size", "a page needs a width and a height above 0");
    d->nextSize = {width, height};
    return {};
}

Status PdfDocument::startPage() {
    if (!d || !d->surface)
        return Status::failure("PDF document: not open");
    if (d->page)
        return d->fail("start page", "the previous page has not ended");
    // Must precede any drawing on the new page; it sizes the page being started.
    cairo_pdf_surface_set_size(d->surface, d->nextSize.width, d->nextSize.height);
    d->page = cairo_create(d->surface);
    return d->cairoStatus("start page");
}

Status PdfDocument::drawImage(int n, double x, double y, double width, double height) {
    const detail::VipsCall call;
    if (!d || !d->page)
        return Status::failure("PDF document: no page started");
    if (n < 1 || n > imageCount())
        return d->fail("draw image", "there is no image " + std::to_string(n));
    const EmbeddedImage& image = d->images[size_t(n - 1)];

    // cairo embeds the JPEG bytes as they are (mime data); the pixels are filled as well so
    // that anything cairo has to render itself still shows the picture.
    cairo_surface_t* source =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    // An RGB24 pixel is one 32-bit word with the top byte unused.
    if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(source);
        return d->fail("draw image", "out of memory");
    }
    try {
        // The blob wraps the vector's bytes without a free function, and it is released on both
        // the success and the exception path.
        VipsBlob* blob = vips_blob_new(nullptr, image.jpeg.data(), image.jpeg.size());
        vips::VImage decoded;
        try {
            decoded = vips::VImage::jpegload_buffer(blob);
            // Copying to memory gives data() contiguous rows, which the loop reads as 3 bytes per
            // pixel.
            decoded = detail::toSrgb8(decoded, false).copy_memory();
        } catch (...) {
            vips_area_unref(VIPS_AREA(blob));
            throw;
        }
        vips_area_unref(VIPS_AREA(blob));
        // cairo requires a flush before its pixels are written directly, and mark_dirty
        // afterwards.
        cairo_surface_flush(source);
        unsigned char* out = cairo_image_surface_get_data(source);
        const int stride = cairo_image_surface_get_stride(source);
        const auto* in = static_cast<const unsigned char*>(decoded.data());
        for (int row = 0; row < image.height; ++row) {
            auto* px = reinterpret_cast<uint32_t*>(out + size_t(row) * stride);
            const unsigned char* p = in + size_t(row) * image.width * 3;
            for (int col = 0; col < image.width; ++col, p += 3)
                px[col] = 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
        cairo_surface_mark_dirty(source);
    } catch (const vips::VError& e) {
        cairo_surface_destroy(source);
        return detail::vipsFailure(d->path, "draw image", e);
    }
    // cairo owns this copy and frees it with std::free. The document's own bytes stay for later
    // drawImage calls.
    auto* copy = static_cast<unsigned char*>(std::malloc(image.jpeg.size()));
    if (!copy) {
        cairo_surface_destroy(source);
        return d->fail("draw image", "out of memory");
    }
    std::memcpy(copy, image.jpeg.data(), image.jpeg.size());
    cairo_surface_set_mime_data(source, CAIRO_MIME_TYPE_JPEG, copy, image.jpeg.size(), std::free,
                                copy);

    cairo_t* cr = d->page;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The scale maps image pixels onto the requested box: a 1200 px wide image drawn 288 points
    // wide is scaled by 0.24.
    cairo_scale(cr, width / image.width, height / image.height);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // Releases this function's reference to the source surface.
    cairo_surface_destroy(source);
    return d->cairoStatus("draw image");
}

Status PdfDocument::endPage() {
    if (!d || !d->page)
        return Status::failure("PDF document: no page started");
    // The context is destroyed whatever the status, so a new page can start. Only a clean page is
    // counted.
    cairo_show_page(d->page);
    Status status = d->cairoStatus("end page");
    cairo_destroy(d->page);
    d->page = nullptr;
    if (status)
        ++d->pages;
    return status;
}

Status PdfDocument::finish() {
    const detail::VipsCall call;
    if (!d || !d->surface)
        return Status::failure("PDF document: not open");
    // A page still open is ended first, and its failure stops finish.
    if (d->page)
        if (Status s = endPage(); !s)
            return s;
    // An empty document fails before the surface is finished, so pages can still be added
    // afterwards.
    if (d->pages == 0)
        return d->fail("finish", "the document has no pages");
    // Finishing flushes the remaining output through write. Only a clean status leads to commit,
    // so a failed write leaves no file.
    cairo_surface_finish(d->surface);
    Status status = d->cairoStatus("finish");
    cairo_surface_destroy(d->surface);
    // Once cleared, every later call reports the document as not open.
    d->surface = nullptr;
    if (!status)
        return status;
    return d->file.commit();
}

namespace detail {

// Makes a one-page PDF whose page is exactly the image's placed size, with the image filling it
// from (0, 0). Any failing step returns early, and the uncommitted document is dropped.
Status writePdfPage(const Image& image, const std::string& path, int quality, const PdfInfo& info) {
    auto document = PdfDocument::begin(path, info, quality);
    if (!document)
        return document.status();
    auto n = document->addImage(image);
    if (!n)
        return n.status();
    auto size = document->placedSize(n.value());
    if (!size)
        return size.status();
    if (Status s = document->setPageSize(size->width, size->height); !s)
        return s;
    if (Status s = document->startPage(); !s)
        return s;
    if (Status s = document->drawImage(n.value(), 0, 0, size->width, size->height); !s)
        return s;
    if (Status s = document->endPage(); !s)
        return s;
    return document->finish();
}

} // namespace detail
} // namespace vx::imaging
