#pragma once

// Inside the imaging layer only: loading from a photo file that is already open.

#include "platform/imaging/Image.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Result.h"

#include <optional>

namespace vx::imaging::detail {

class PdfPages;
class SafeFile;

// What readHeader gives, for an open file. A PDF's header is read from the parsed document,
// which is handed to `pdf` when it is given, so that its pages are rendered without parsing
// the document again.
Result<ImageHeader> headerOf(const SafeFile& file, std::optional<PdfPages>* pdf = nullptr);

// What loadImage gives, for an open file. Throws vips::VError.
Result<Image> loadOpened(const SafeFile& file, const LoadOptions& options);

// Page options.page of an open PDF, rendered at options.pdfDpi and decoded in full.
Result<Image> loadPdfPage(const PdfPages& document, const LoadOptions& options);

} // namespace vx::imaging::detail
