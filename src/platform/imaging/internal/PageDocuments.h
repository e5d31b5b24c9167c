#pragma once

// Inside the imaging layer only: the multi-page documents of the formats that hold pages, as
// the writer rows begin them.

#include "platform/imaging/PageDocument.h"
#include "platform/imaging/Writers.h"

#include <memory>
#include <string>

namespace vx::imaging::detail {

using DocumentResult = Result<std::unique_ptr<PageDocument>>;

// TIFF: each page one directory, converted to options.tiff's depth and compression.
DocumentResult beginTiffDocument(const std::string& path, const EncodeOptions& options);
// PDF: each page as large as its picture at the picture's resolution, the pictures embedded as
// JPEGs of options.pdfQuality, the document information from options.pdfInfo.
DocumentResult beginPdfDocument(const std::string& path, const EncodeOptions& options);
// GIF: each page one frame shown for options.gifFrameDelay, repeated endlessly.
DocumentResult beginGifDocument(const std::string& path, const EncodeOptions& options);

} // namespace vx::imaging::detail
