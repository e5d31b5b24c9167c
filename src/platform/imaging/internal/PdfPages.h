#pragma once

// Inside the imaging layer only: the pages of a PDF, rendered from one open document.
//
// libvips' PDF loader opens and parses the whole document for every page it is asked for, so
// paging through a long document costs more per page the longer it is. Here the document is
// parsed once (from the bytes read through the open descriptor) and each page is rendered from
// it, the way libvips renders one: at `dpi`, each side its size in points * dpi / 72 rounded to
// the nearest pixel, on white, as 8-bit sRGB with alpha, the resolution set to the DPI.

#include "platform/imaging/Result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vips/vips8>

namespace vx::imaging::detail {

class SafeFile;

class PdfPages {
public:
    // Parses the document. Fails for anything that is not a PDF poppler can read (a damaged
    // one, or one that needs a password).
    static Result<PdfPages> open(const SafeFile& file);

    PdfPages(PdfPages&&) noexcept;
    PdfPages& operator=(PdfPages&&) noexcept;
    ~PdfPages();

    int count() const;
    const std::string& path() const { return path_; }

    // The pixel size of page `page` (1-based) at dpi, without drawing it; 0 x 0 for a page that
    // does not exist or has no usable size.
    struct Size {
        int width = 0;
        int height = 0;
    };
    Size pageSize(int page, double dpi) const;

    // Page `page` (1-based) rendered at dpi, fully in memory. The size is checked against
    // pixelLimit before anything is drawn.
    Result<vips::VImage> render(int page, double dpi, std::uint64_t pixelLimit) const;

private:
    PdfPages();
    struct Impl;
    std::unique_ptr<Impl> d;
    std::string path_;
};

} // namespace vx::imaging::detail
