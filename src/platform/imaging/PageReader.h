#pragma once

// Reading the pages of one photo one after another: the file is opened and identified once
// and its pages are then loaded directly, where loadImage with a page number opens the file
// again and finds the page from the start every time (for a TIFF that means reading every
// earlier page's directory, for a PDF parsing the whole document, so paging through N pages
// costs N x N).
//
// Every rule of Loader.h holds: the file is read through the one descriptor opened here
// (replacing the file on disk does not change what is read), the pixel limit is checked from
// each page's header, and a damaged or truncated page is a failure.

#include "platform/imaging/Image.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Result.h"

#include <memory>
#include <string>

namespace vx::imaging {

class PageReader {
public:
    // Opens and identifies the photo; the page count is that of readHeader.
    static Result<PageReader> open(const std::string& path);

    PageReader(PageReader&&) noexcept;
    PageReader& operator=(PageReader&&) noexcept;
    ~PageReader();

    const std::string& path() const;
    int pageCount() const;

    // The page options.page (1-based), as loadImage(path(), options) would give it.
    Result<Image> load(const LoadOptions& options);

    // Whether path() still names the very file that was opened, unchanged in size and time.
    bool stillCurrent() const;

private:
    PageReader();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vx::imaging
