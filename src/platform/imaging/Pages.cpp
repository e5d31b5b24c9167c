/*
 * Answers questions about a photo from its header alone. pageCount reuses readHeader's page count.
 * pdfDocumentInfo opens the file once, checks that its decoder is the native PDF loader, opens the
 * first page's header and reads the five pdf- text fields. Any field the document lacks becomes an
 * empty string.
 */
#include "platform/imaging/Pages.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/PhotoSource.h"
#include "platform/imaging/internal/SafeFile.h"
#include "platform/imaging/internal/VipsCall.h"

#include <string_view>

namespace vx::imaging {

using namespace detail;

Result<int> pageCount(const std::string& path) {
    auto header = readHeader(path);
    if (!header)
        return header.status();
    return header->pages;
}

namespace {

// vips_image_get_typeof returns 0 for an absent field. Absent or non-string fields give an empty
// string, after discardVipsText is called.
std::string textField(const vips::VImage& image, const char* name) {
    VipsImage* raw = image.get_image();
    const char* text = nullptr;
    if (vips_image_get_typeof(raw, name) != 0 && vips_image_get_string(raw, name, &text) == 0 &&
        text)
        return text;
    discardVipsText();
    return {};
}

Result<PdfInfo> pdfInfoOf(const SafeFile& file) {
    const std::string& path = file.path();
    auto decoder = identify(file, false);
    if (!decoder)
        return decoder.status();
    // Any photo that is readable but not decoded by the native "pdf" loader fails here, before any
    // header is opened.
    if (decoder->kind != DecoderKind::Native || std::string_view(decoder->native->format) != "pdf")
        return loadFailure(path, "document information", "not a PDF file");
    try {
        // Page 1 at the default PDF dpi is opened only to reach the header's document-level texts.
        auto header = openHeader(file, decoder.value(), 1, LoadOptions{}.pdfDpi);
        if (!header)
            return header.status();
        PdfInfo info;
        info.title = textField(header.value(), "pdf-title");
        info.author = textField(header.value(), "pdf-author");
        info.subject = textField(header.value(), "pdf-subject");
        info.keywords = textField(header.value(), "pdf-keywords");
        info.creator = textField(header.value(), "pdf-creator");
        return info;
    } catch (const vips::VError& e) {
        return vipsFailure(path, "document information", e.what());
    }
}

} // namespace

Result<PdfInfo> pdfDocumentInfo(const std::string& path) {
    const VipsCall call;
    auto opened = SafeFile::open(path);
    if (!opened)
        return opened.status();
    // The file is opened once, outside the repeatable call, so every run of pdfInfoOf reads
    // through the same descriptor.
    return repeatableVipsCall([&] { return pdfInfoOf(opened.value()); });
}

} // namespace vx::imaging
