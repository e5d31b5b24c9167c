#pragma once

// A PDF built the way a page-layout program works: images are added (numbered from 1), then
// each page gets its own size and draws images on it. Each image is embedded as a JPEG at the
// document's image quality. Pages stream into a temporary file in the target folder;
// finish() moves it into place, and a document destroyed without finish() leaves no file.

#include "platform/imaging/Image.h"
#include "platform/imaging/Pages.h"
#include "platform/imaging/Result.h"

#include <memory>
#include <string>

namespace vx::imaging {

// Sizes and positions on a page are in PDF points (1/72 inch).
struct PageSize {
    double width = 0;
    double height = 0;
};

class PdfDocument {
public:
    // imageQuality 1-100 is the JPEG quality of every embedded image; info fills the
    // document information (title, author, subject, keywords, creator; empty texts omitted).
    static Result<PdfDocument> begin(const std::string& path, const PdfInfo& info,
                                     int imageQuality);

    PdfDocument(); // an empty handle: every call fails
    ~PdfDocument();
    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;

    // Encodes the image and returns its number (1, 2, ...). The image is not needed afterwards.
    Result<int> addImage(const Image& image);
    int imageCount() const;
    // The size image n takes when placed at its own resolution: pixels * 72 / dpi (72 dpi
    // when the image has no usable resolution).
    Result<PageSize> placedSize(int n) const;

    // The size of the next page; applies to pages started after the call.
    Status setPageSize(double width, double height);
    Status startPage();
    // Draws image n with its top left at (x, y), scaled to width x height.
    Status drawImage(int n, double x, double y, double width, double height);
    Status endPage();
    int pageCount() const;

    // Completes the document and renames it into place. Fails when no page was made.
    Status finish();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace vx::imaging
