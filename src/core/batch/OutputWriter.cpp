/*
 * Turns a read photo into a written output file for a batch job. prepareOutputImage converts
 * colours for the metadata choice or the format, resizes through resizeTarget, sets the resolution
 * and rewrites the metadata. SaveOutputPhoto writes one file. addDocumentPage opens a multi-page
 * document on its first page and appends every later one, and finishDocument closes it. Both end
 * in commitOutput: place the file, copy the source's attributes when chkAttributes is set, then
 * rename for the case option. The settings are held by reference and read at every call, so they
 * must outlive the writer.
 */
#include "core/batch/OutputWriter.h"

#include "core/batch/BatchLog.h"
#include "core/batch/OutputFormats.h"
#include "core/batch/OutputMetadata.h"
#include "core/batch/OutputNaming.h"
#include "core/batch/SettingsChanges.h"
#include "core/common/Numbers.h"
#include "platform/imaging/Colour.h"
#include "platform/imaging/Conversion.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Metadata.h"
#include "platform/imaging/Pages.h"
#include "platform/imaging/Resize.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

Q_LOGGING_CATEGORY(lcBatch, "vellumix.batch")

namespace vx {

using imaging::Image;
using imaging::Result;
using imaging::Status;

namespace {

using Writer = imaging::OutputFormat;

// The imaging writer of the job's format; nothing outside the format list.
std::optional<Writer> writerOf(const JobSettings& s) {
    // A position outside the format list gives a null format, which becomes nullopt; callers turn
    // that into a failure or a fallback.
    const OutputFormat* format = outputFormat(s.cboPhotoFormat);
    if (!format)
        return std::nullopt;
    return format->writer;
}

// Paths reach the imaging layer as std::string in the platform's file-name encoding; fromLocal
// reads imaging texts back as UTF-8.
std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
QString fromLocal(const std::string& text) {
    return QString::fromStdString(text);
}

// The frame delay of a single GIF document in hundredths of a second, halves to even.
int gifFrameDelay(int cboGIFFrameInterval) {
    // A 125 interval gives 12.5, which halves to even as 12; a 150 interval gives 15.
    return static_cast<int>(roundHalfEven(gifFrameIntervalMs(cboGIFFrameInterval) / 10.0));
}

SaveOutcome failed(const QString& path, const QString& reason) {
    qCWarning(lcBatch) << "not written:" << path << "-" << reason;
    // Width and height stay 0 in a failed outcome.
    return {false, path, reason};
}

} // namespace

imaging::EncodeOptions encodeOptionsFor(const JobSettings& s, const QString& sourcePath) {
    imaging::EncodeOptions o;
    // Each radio pair is checked both ways: interlacing, 8-bit grey JPEG and 32-bit ARGB PNG need
    // their button set and its opposite clear; any other combination takes the default.
    o.gifInterlace = s.rbGIFInterlace && !s.rbGIFNoInterlace;
    o.gifFrameDelay = gifFrameDelay(s.cboGIFFrameInterval);
    o.jpeg2000Rate = s.sldJPEG2000CompressRate;
    o.jpegQuality = s.sldJPGQuality;
    o.jpegDepth =
        s.rbJPG8bpp && !s.rbJPG24bpp ? imaging::PixelDepth::Grey8 : imaging::PixelDepth::Rgb24;
    o.pngDepth = s.rbPNG32 && !s.rbPNG24 ? imaging::PixelDepth::Argb32 : imaging::PixelDepth::Rgb24;
    // An unknown colour-depth position falls back to Rgb24; out-of-range compression positions
    // leave the EncodeOptions default.
    o.tiff.depth = imaging::tiffDepthAt(s.cboTIFFColorDepth).value_or(imaging::PixelDepth::Rgb24);
    if (s.cboTIFFCompression >= 0 && s.cboTIFFCompression < listSize::cboTIFFCompression)
        o.tiff.compression = static_cast<imaging::TiffCompression>(s.cboTIFFCompression);
    o.tiff.jpegQuality = s.sldTIFFQuality;
    if (s.cboEXRCompression >= 0 && s.cboEXRCompression < listSize::cboEXRCompression)
        o.exrCompression = static_cast<imaging::ExrCompression>(s.cboEXRCompression);
    o.pdfQuality = s.sldPDFQuality;
    o.webp = {s.sldWebPQuality, s.chkWebPLossless};
    o.avif = {s.sldAvifQuality, s.sldAvifSpeed};
    o.heic = {s.sldHeicQuality, s.sldHeicSpeed};
    o.jxl = {s.sldJxlQuality, s.chkJxlLossless, s.sldJxlEffort};
    // The PDF's document information is read only when attributes are kept; a failed read leaves
    // pdfInfo at its default. prepareOutputImage passes an empty source path, so it never reads
    // it.
    if (s.chkAttributes && sourcePath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        if (auto info = imaging::pdfDocumentInfo(local(sourcePath)))
            o.pdfInfo = info.value();
    }
    return o;
}

Result<ResizeTarget> resizeTarget(const JobSettings& s, int w0, int h0) {
    // "Original Size" fails on purpose: callers take a failure to mean there is no target.
    if (s.cboResize == 0)
        return Status::failure("no resize");
    ResizeTarget t{w0, h0};
    if (s.rbPixel) {
        const auto w = readFlooredNumber(s.txtCustomWidth);
        const auto h = readFlooredNumber(s.txtCustomHeight);
        if (!w || !h)
            return Status::failure("the width or height box holds no number");
        if (*w > INT_MAX || *h > INT_MAX || *w < INT_MIN || *h < INT_MIN)
            return Status::failure("the width or height is too large");
        t = {static_cast<int>(*w), static_cast<int>(*h)};
    } else if (s.rbPercent) {
        // Percent example: 50 of a 1001-pixel width gives 500.5, which rounds to 500. With neither
        // radio set the target stays the source size.
        const double w = static_cast<double>(wholeNumberPart(s.txtCustomWidth)) / 100.0 * w0;
        const double h = static_cast<double>(wholeNumberPart(s.txtCustomHeight)) / 100.0 * h0;
        if (w > INT_MAX || h > INT_MAX)
            return Status::failure("the width or height is too large");
        t = {static_cast<int>(roundHalfEven(w)), static_cast<int>(roundHalfEven(h))};
    }
    // A 0 percent box or a negative pixel box ends here.
    if (t.width < 1 || t.height < 1)
        return Status::failure("the output size " + std::to_string(t.width) + " x " +
                               std::to_string(t.height) + " is empty");
    t.outWidth = t.width;
    t.outHeight = t.height;
    // Example: 4000 x 3000 asked for 800 x 800. The first width is 4000 * 800 / 3000 = 1066.67,
    // rounded to 1067. The height is 800 * 800 / 1067 = 599.81, rounded to 600, so the output is
    // 800 x 600. When a side already matches, it is kept unrounded. outWidth stays W.
    if (s.chkAspectRatio && w0 > 0 && h0 > 0) {
        // Height first, keeping the proportions, then width, keeping them again: the width is
        // W and the height follows from the proportions, whatever H was. Each step rounds its
        // free side to the nearest pixel, halves to even, at least 1.
        const auto side = [](double v) { return std::max<qint64>(1, roundHalfEven(v)); };
        const qint64 firstWidth =
            t.height == h0 ? w0 : side(static_cast<double>(w0) * t.height / h0);
        const qint64 height = t.width == firstWidth
                                  ? t.height
                                  : side(static_cast<double>(t.height) * t.width / firstWidth);
        // Only the height needs this check: the width is W, already an int.
        if (height > INT_MAX)
            return Status::failure("the height is too large");
        t.outHeight = static_cast<int>(height);
    }
    return t;
}

bool resizeStreams(const JobSettings& s, int w0, int h0) {
    if (s.cboResize == 0)
        return true;
    const auto target = resizeTarget(s, w0, h0);
    if (!target)
        return true; // nothing will be read
    // Example: 4000 x 3000 to 800 x 600 streams; any growth in either side does not.
    return target->outWidth <= w0 && target->outHeight <= h0;
}

Result<Image> prepareOutputImage(const JobSettings& s, const Image& source) {
    // The profile goes with the metadata: its meaning is put into the pixels first. Kept
    // metadata keeps the profile where the format can store it.
    const std::optional<Writer> writer = writerOf(s);
    const imaging::MetadataChoice metadata = metadataChoice(s);
    const bool keep = metadata != imaging::MetadataChoice::RemoveAll;
    // Removing all metadata converts for that choice. Keeping it with a known writer converts for
    // the format, using options built without a source path. Keeping it with no writer leaves the
    // source as it is.
    Image image = !keep    ? imaging::coloursForChoice(source, metadata)
                  : writer ? imaging::coloursForOutput(source, *writer, encodeOptionsFor(s, {}))
                           : source;
    // The resolution and the metadata are set together once the picture has its final size:
    // one header of the output's own (resampling reads none of the fields removed).
    std::optional<double> resolution;
    if (s.cboResize != 0) {
        // Sized from the picture in the file: the loader may have decoded it reduced.
        auto target = resizeTarget(s, source.sourceWidth(), source.sourceHeight());
        if (!target)
            return target.status();
        const int w = target->outWidth;
        const int h = target->outHeight;
        // A size no photo could be decoded at is refused before any pixel is made.
        if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > imaging::pixelLimit())
            return Status::failure("the output size " + std::to_string(w) + " x " +
                                   std::to_string(h) + " is over the pixel limit");
        // One resample straight to the final size: the same size the two steps give, without
        // resampling twice (and it streams from a photo decoded on demand).
        auto resized = imaging::resize(image, target->outWidth, target->outHeight);
        if (!resized)
            return resized.status();
        image = std::move(resized).value();
        // The DPI box is parsed only when resizing; without a resize the resolution stays unset
        // unless the format fixes one.
        const auto dpi = parseDecimal(s.txtDPI);
        if (!dpi)
            return Status::failure("the DPI box holds no number");
        resolution = static_cast<float>(*dpi);
    }
    // A format's fixed resolution overrides the DPI box, with or without a resize.
    if (const OutputFormat* format = outputFormat(s.cboPhotoFormat)) {
        if (const std::optional<double> dpi = format->fixedResolution())
            resolution = *dpi;
    }
    if (resolution)
        image.setResolution(*resolution, *resolution);
    // Made true for the output once it has its final size.
    std::vector<std::string> warnings;
    // Metadata warnings are only logged; they never fail the output.
    image = imaging::metadataForOutput(std::move(image), metadata, &warnings);
    for (const std::string& warning : warnings)
        qCWarning(lcBatch) << "metadata:" << fromLocal(warning);
    return image;
}

imaging::WrittenSize outputSizeOf(const JobSettings& s, const Image& prepared) {
    const std::optional<Writer> writer = writerOf(s);
    // With no writer the prepared picture's own size is reported.
    if (!writer)
        return {prepared.width(), prepared.height()};
    return imaging::writtenSize(prepared, *writer);
}

void copySourceAttributes(const QString& sourcePath, const QString& outputPath) {
    const QFileInfo source(sourcePath);
    const QDateTime modified = source.lastModified();
    // An invalid time means the source cannot be read, so neither the time nor the permissions are
    // copied.
    if (!modified.isValid()) {
        qCWarning(lcBatch) << "attributes not copied: cannot read" << sourcePath;
        return;
    }
    // The time first: a read-only source makes the output read-only too.
    QFile output(outputPath);
    // ExistingOnly keeps a missing output from being created; write access is needed to set the
    // time. errorString reports whichever of the two steps failed.
    if (!output.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
        !output.setFileTime(modified, QFileDevice::FileModificationTime))
        qCWarning(lcBatch) << "modification time not copied to" << outputPath << "-"
                           << output.errorString();
    output.close();
    // Permissions are copied even when the time could not be.
    if (!QFile::setPermissions(outputPath, source.permissions()))
        qCWarning(lcBatch) << "permissions not copied to" << outputPath;
}

// The pending multi-page output: path is where finishDocument places it, sourcePath is the first
// page's source (used for attributes), and pageCount counts successful appends.
struct OutputWriter::Document {
    QString path;
    QString sourcePath;
    std::unique_ptr<imaging::PageDocument> pages;
    int pageCount = 0;
};

OutputWriter::OutputWriter(const JobSettings& settings) : s(settings) {}
OutputWriter::~OutputWriter() = default;

QString OutputWriter::applyCaseOption(const QString& path) const {
    // A naming object is made per call; casing needs no source root.
    const QString cased = OutputNaming(s).casedOutputPath(path);
    if (cased == path)
        return path;
    // rename() replaces a file of the new name, as the case-insensitive original did.
    if (std::rename(local(path).c_str(), local(cased).c_str()) != 0) {
        qCWarning(lcBatch) << "case rename failed:" << path << "->" << cased;
        return path;
    }
    return cased;
}

SaveOutcome OutputWriter::commitOutput(const QString& sourcePath, const QString& outputPath,
                                       const std::function<Status()>& place) const {
    // A failed place skips both the attributes and the case rename.
    if (const Status placed = place(); !placed)
        return failed(outputPath, fromLocal(placed.error()));
    if (s.chkAttributes)
        copySourceAttributes(sourcePath, outputPath);
    // The case rename comes last, so attributes go to the path place wrote.
    return {true, applyCaseOption(outputPath), QString()};
}

SaveOutcome OutputWriter::SaveOutputPhoto(const QString& sourcePath, const Image& image,
                                          const QString& outputPath) {
    // The format is checked before any pixel work.
    const std::optional<Writer> writer = writerOf(s);
    if (!writer)
        return failed(outputPath,
                      QStringLiteral("no output format at position %1").arg(s.cboPhotoFormat));
    auto prepared = prepareOutputImage(s, image);
    if (!prepared)
        return failed(outputPath, fromLocal(prepared.error()));
    // These options carry the source path, so a PDF source's document information can go into the
    // output.
    SaveOutcome outcome = commitOutput(sourcePath, outputPath, [&] {
        return imaging::writeImage(prepared.value(), local(outputPath), *writer,
                                   encodeOptionsFor(s, sourcePath));
    });
    // The size comes from the prepared picture, not from the file, and is filled in whatever the
    // write's outcome.
    const imaging::WrittenSize size = outputSizeOf(s, prepared.value());
    outcome.width = size.width;
    outcome.height = size.height;
    return outcome;
}

bool OutputWriter::hasDocument() const {
    return doc != nullptr;
}
int OutputWriter::documentPages() const {
    return doc ? doc->pageCount : 0;
}
void OutputWriter::discardDocument() {
    doc.reset();
}

SaveOutcome OutputWriter::addDocumentPage(const QString& sourcePath, const Image& image,
                                          const QString& documentPath) {
    // The unchecked dereference below relies on this check turning away every position with no
    // writer.
    if (!canBeSingleDocument(s.cboPhotoFormat))
        return failed(documentPath, QStringLiteral("the format makes no multi-page document"));
    const Writer format = *writerOf(s);
    auto prepared = prepareOutputImage(s, image);
    if (!prepared)
        return failed(documentPath, fromLocal(prepared.error()));

    // Only the first page opens the document, with its own path and its source's options; later
    // calls append to it whatever documentPath they pass.
    if (!doc) {
        auto pages =
            imaging::beginDocument(local(documentPath), format, encodeOptionsFor(s, sourcePath));
        if (!pages)
            return failed(documentPath, fromLocal(pages.error()));
        doc = std::make_unique<Document>(
            Document{documentPath, sourcePath, std::move(pages).value(), 0});
    }
    // A failed append leaves the document open with its earlier pages; pageCount is not raised.
    if (const Status added = doc->pages->append(prepared.value()); !added)
        return failed(documentPath, fromLocal(added.error()));
    ++doc->pageCount;
    const imaging::WrittenSize size = outputSizeOf(s, prepared.value());
    return {true, documentPath, QString(), size.width, size.height};
}

SaveOutcome OutputWriter::finishDocument() {
    // With no document the outcome has an empty path.
    if (!doc)
        return {false, QString(), QStringLiteral("no document")};
    // The document is moved out first, so the writer holds none afterwards, whether finish
    // succeeds or fails; d keeps it alive for the lambda.
    std::unique_ptr<Document> d = std::move(doc);
    return commitOutput(d->sourcePath, d->path, [&] { return d->pages->finish(); });
}

} // namespace vx
