#pragma once

// Inside the imaging layer only: loading from a photo file that is already open.

#include "platform/imaging/Image.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Result.h"

namespace vx::imaging::detail {

class PdfPages;
class SafeFile;

// What readHeader gives, for an open file.
Result<ImageHeader> headerOf(const SafeFile& file);

// What loadImage gives, for an open file. Throws vips::VError.
Result<Image> loadOpened(const SafeFile& file, const LoadOptions& options);

// Page options.page of an open PDF, rendered at options.pdfDpi and decoded in full.
Result<Image> loadPdfPage(const PdfPages& document, const LoadOptions& options);

} // namespace vx::imaging::detail
