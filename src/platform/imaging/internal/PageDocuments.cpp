#include "platform/imaging/internal/PageDocuments.h"

#include "platform/imaging/GifDocument.h"
#include "platform/imaging/PdfDocument.h"
#include "platform/imaging/TiffDocument.h"

namespace vx::imaging::detail {

namespace {

class TiffPageDocument final : public PageDocument {
public:
    explicit TiffPageDocument(TiffDocument document) : document_(std::move(document)) {}
    Status append(const Image& page) override { return document_.append(page); }
    Status finish() override { return document_.finish(); }

private:
    TiffDocument document_;
};

class PdfPageDocument final : public PageDocument {
public:
    explicit PdfPageDocument(PdfDocument document) : document_(std::move(document)) {}

    Status append(const Image& page) override { return document_.addImage(page).status(); }

    Status finish() override {
        // Every page takes its own picture's placed size.
        for (int i = 1; i <= document_.imageCount(); ++i) {
            auto size = document_.placedSize(i);
            if (!size)
                return size.status();
            Status done = document_.setPageSize(size->width, size->height);
            if (done)
                done = document_.startPage();
            if (done)
                done = document_.drawImage(i, 0, 0, size->width, size->height);
            if (done)
                done = document_.endPage();
            if (!done)
                return done;
        }
        return document_.finish();
    }

private:
    PdfDocument document_;
};

class GifPageDocument final : public PageDocument {
public:
    GifPageDocument(std::string path, int delay) : path_(std::move(path)), delay_(delay) {}

    Status append(const Image& page) override {
        document_.addFrame(page);
        return {};
    }

    Status finish() override {
        document_.setAllFrameDelays(delay_);
        document_.setLoopCount(0);
        return document_.write(path_);
    }

private:
    std::string path_;
    int delay_;
    GifDocument document_;
};

} // namespace

DocumentResult beginTiffDocument(const std::string& path, const EncodeOptions& options) {
    auto tiff = TiffDocument::create(path, options.tiff);
    if (!tiff)
        return tiff.status();
    return std::unique_ptr<PageDocument>(
        std::make_unique<TiffPageDocument>(std::move(tiff).value()));
}

DocumentResult beginPdfDocument(const std::string& path, const EncodeOptions& options) {
    auto pdf = PdfDocument::begin(path, options.pdfInfo, options.pdfQuality);
    if (!pdf)
        return pdf.status();
    return std::unique_ptr<PageDocument>(std::make_unique<PdfPageDocument>(std::move(pdf).value()));
}

DocumentResult beginGifDocument(const std::string& path, const EncodeOptions& options) {
    return std::unique_ptr<PageDocument>(
        std::make_unique<GifPageDocument>(path, options.gifFrameDelay));
}

} // namespace vx::imaging::detail
