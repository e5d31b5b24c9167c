#pragma once

// A multi-page TIFF written page by page into a temporary file in the target folder and
// moved into place by finish(). A document destroyed without finish() leaves no file (and an
// existing file at the path is kept as it was).

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/Writers.h"

#include <memory>
#include <string>

namespace vx::imaging {

class TiffDocument {
public:
    // Opens the temporary file; every page is converted to options.depth and written with
    // options.compression (JPEG pages at options.jpegQuality).
    static Result<TiffDocument> create(const std::string& path, const TiffOptions& options);

    TiffDocument(); // an empty handle: every call fails
    ~TiffDocument();
    TiffDocument(TiffDocument&&) noexcept;
    TiffDocument& operator=(TiffDocument&&) noexcept;

    // Encodes the page and appends it. A page that fails leaves the pages before it intact.
    Status append(const Image& page);
    int pageCount() const;
    // Completes the file and renames it into place. Fails when no page was appended.
    Status finish();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace vx::imaging
