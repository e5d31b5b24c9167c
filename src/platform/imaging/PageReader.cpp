#include "platform/imaging/PageReader.h"

#include "platform/imaging/internal/DecoderTable.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/OpenedPhoto.h"
#include "platform/imaging/internal/PdfPages.h"
#include "platform/imaging/internal/PhotoSource.h"
#include "platform/imaging/internal/SafeFile.h"
#include "platform/imaging/internal/TiffPages.h"
#include "platform/imaging/internal/VipsCall.h"

#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace vx::imaging {

using namespace detail;

namespace {

const NativeLoader* nativeLoaderFor(std::string_view format) {
    for (const NativeLoader& loader : nativeLoaders()) {
        if (format == loader.format)
            return &loader;
    }
    return nullptr;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

struct PageReader::Impl {
    SafeFile file;
    int pages = 1;
    struct stat opened {};
    // A TIFF's pages are opened through their own directories.
    std::optional<TiffPages> tiff;
    const NativeLoader* tiffLoader = nullptr;
    // GIF frames are cut from one tall strip of all frames, top to bottom, made by one loader
    // that is kept between frames and started again only for a frame before the last one read:
    // a frame alone is decoded from the first frame on, each being drawn over the ones before.
    // A PDF (of any page count) is parsed once and its pages rendered from the open document.
    std::optional<PdfPages> pdf;
    const NativeLoader* stripLoader = nullptr;
    std::optional<vips::VImage> strip;
    int frameHeight = 0;
    int nextPage = 1; // the first frame the kept strip can still give

    Result<Image> loadTiffPage(const LoadOptions& options) const {
        VipsSource* source = tiff->pageSource(file, std::size_t(options.page - 1));
        auto header = openNativeHeader(file.path(), source, *tiffLoader, 0, options.pdfDpi);
        if (!header)
            return header.status();
        auto image =
            finishLoad(file.path(), std::move(header).value(), !options.sequential, pixelLimit());
        if (!image)
            return image.status();
        return ImageAccess::wrap(std::move(image).value());
    }

    // Opens the strip. When its frames are not all of one height, the strip is given up
    // (stripLoader is cleared) and frames are read one by one instead.
    Status openStrip() {
        strip.reset();
        auto opened = openNativeHeader(file.path(), sourceFor(file), *stripLoader, 0, 0, -1);
        if (!opened)
            return opened.status();
        if (opened->height() % pages != 0) {
            stripLoader = nullptr;
            return loadFailure(file.path(), "read header", "frames of unequal height");
        }
        frameHeight = opened->height() / pages;
        strip = std::move(opened).value();
        nextPage = 1;
        return {};
    }

    // Frames are small: each is decoded here, whether or not options.sequential asks for it.
    Result<Image> loadFromStrip(const LoadOptions& options) {
        if (!strip || options.page < nextPage) {
            if (Status opened = openStrip(); !opened)
                return opened;
        }
        vips::VImage frame =
            strip->extract_area(0, (options.page - 1) * frameHeight, strip->width(), frameHeight);
        // Another frame is read next, or the strip is started again: either way, not this one.
        nextPage = options.page + 1;
        auto image = finishLoad(file.path(), frame, true, pixelLimit());
        if (!image) {
            strip.reset();
            return image.status();
        }
        return ImageAccess::wrap(std::move(image).value());
    }
};

PageReader::PageReader() : d(std::make_unique<Impl>()) {}
PageReader::PageReader(PageReader&&) noexcept = default;
PageReader& PageReader::operator=(PageReader&&) noexcept = default;
PageReader::~PageReader() = default;

Result<PageReader> PageReader::open(const std::string& path) {
    const VipsCall call;
    auto file = SafeFile::open(path);
    if (!file)
        return file.status();
    // A PDF is parsed once, for its header and then its pages.
    std::optional<PdfPages> pdf;
    auto header = repeatableVipsCall([&] { return headerOf(file.value(), &pdf); });
    if (!header)
        return header.status();
    PageReader reader;
    Impl& d = *reader.d;
    d.file = std::move(file).value();
    d.pages = header->pages;
    ::fstat(d.file.fd(), &d.opened);
    if (header->format == "tiff" && d.pages > 1) {
        // A chain the walk reads otherwise than libvips (a damaged directory midway, say) is
        // left to libvips' own stepping, page by page.
        auto walked = TiffPages::walk(d.file);
        d.tiffLoader = nativeLoaderFor("tiff");
        if (walked && int(walked->count()) == d.pages && d.tiffLoader)
            d.tiff = std::move(walked).value();
    } else if (pdf) {
        d.pdf = std::move(pdf);
    } else if (header->format == "gif" && d.pages > 1) {
        d.stripLoader = nativeLoaderFor("gif");
    }
    return reader;
}

const std::string& PageReader::path() const {
    return d->file.path();
}

int PageReader::pageCount() const {
    return d->pages;
}

Result<Image> PageReader::load(const LoadOptions& options) {
    const VipsCall call;
    if (options.page < 1 || options.page > d->pages)
        return loadFailure(path(), "page",
                           "page " + std::to_string(options.page) + " does not exist");
    return repeatableVipsCall([&]() -> Result<Image> {
        try {
            if (d->tiff)
                return d->loadTiffPage(options);
            if (d->pdf)
                return loadPdfPage(*d->pdf, options);
            if (d->stripLoader) {
                auto page = d->loadFromStrip(options);
                if (page || d->stripLoader)
                    return page;
            }
            return loadOpened(d->file, options);
        } catch (const vips::VError& e) {
            return vipsFailure(path(), "decode", e.what());
        }
    });
}

bool PageReader::stillCurrent() const {
    struct stat now {};
    return ::stat(path().c_str(), &now) == 0 && sameFile(now, d->opened);
}

} // namespace vx::imaging
