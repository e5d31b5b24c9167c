#pragma once

// Multi-page sources: TIFF pages, GIF frames and PDF pages. Load page n with
// loadImage(path, LoadOptions{.page = n}); to read many pages of one source, open it once
// with PageReader.

#include "platform/imaging/Result.h"

#include <string>

namespace vx::imaging {

// Number of pages (TIFF), frames (GIF) or pages (PDF); 1 for every other readable photo.
Result<int> pageCount(const std::string& path);

// The five document-information texts of a PDF; empty where the document has none.
struct PdfInfo {
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
    std::string creator;
};
Result<PdfInfo> pdfDocumentInfo(const std::string& path);

} // namespace vx::imaging
