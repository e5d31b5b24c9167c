#pragma once

#include "core/batch/JobSettings.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Writers.h"

#include <QString>
#include <functional>
#include <memory>

namespace vx {

// The outcome of saving one photo or page.
struct SaveOutcome {
    bool written = false; // the output (or the document page) is in place
    QString path;         // where the output is, after the case option
    QString reason;       // why nothing was written
    int width = 0;        // the picture as written (a document: this page's picture)
    int height = 0;
};

// The encoder options of the job's format groups; pdfInfo is the source PDF's document
// information when chkAttributes is checked and the source is a PDF.
imaging::EncodeOptions encodeOptionsFor(const JobSettings& s, const QString& sourcePath);

// Metadata, resize and resolution before the colour conversion: clears the source's metadata
// unless chkAttributes is checked; resizes when cboResize is not "Original Size" (pixels or
// percent, "Maintain aspect ratio" as height first, then width) and then sets txtDPI; a format
// with a fixed resolution (PDF: 110 DPI) gets that instead. Fails with a reason when a size or
// resolution box holds no usable number.
imaging::Result<imaging::Image> prepareOutputImage(const JobSettings& s,
                                                   const imaging::Image& image);

// The resize step for a w0 x h0 image: the size asked for (W x H) and the size it gives (with
// "Maintain aspect ratio": resized to height H keeping the proportions, then to width W keeping
// them again). Fails when no resize is asked for or a box holds no usable number.
struct ResizeTarget {
    int width = 0;
    int height = 0;
    int outWidth = 0;
    int outHeight = 0;
};
imaging::Result<ResizeTarget> resizeTarget(const JobSettings& s, int w0, int h0);

// Whether the resize of the job reads a w0 x h0 image in one pass from top to bottom (no resize,
// or only shrinking), so that it can be decoded on demand while it is written.
bool resizeStreams(const JobSettings& s, int w0, int h0);

// The "date and attributes" of chkAttributes: gives the output, once it is in place, the
// source file's modification time and permission bits. Nothing is undone when that fails: the
// output stays written, and the failure is logged.
void copySourceAttributes(const QString& sourcePath, const QString& outputPath);

// The size the report gives a written output: the prepared picture's size as the job's format
// writes it (an icon larger than 256 x 256 is made to fit).
imaging::WrittenSize outputSizeOf(const JobSettings& s, const imaging::Image& prepared);

// Writes outputs: single files, and single multi-page documents page by page. One writer per
// photo; the document it builds is written by finishDocument() (or dropped without a file).
class OutputWriter {
public:
    explicit OutputWriter(const JobSettings& settings);
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Writes one photo or page to outputPath with the job's format, then applies the case
    // option. `image` is the read (and filtered) page. With chkAttributes the output takes the
    // source's modification time and permission bits.
    SaveOutcome SaveOutputPhoto(const QString& sourcePath, const imaging::Image& image,
                                const QString& outputPath);

    // Adds one page to the single document at documentPath (TIF, GIF or PDF output); the first
    // call begins the document. Nothing is written to documentPath before finishDocument().
    SaveOutcome addDocumentPage(const QString& sourcePath, const imaging::Image& image,
                                const QString& documentPath);
    bool hasDocument() const;
    int documentPages() const;
    // Writes the document with the pages added so far, then applies the case option.
    SaveOutcome finishDocument();
    // Drops the document; nothing is written.
    void discardDocument();

    // The one commit sequence of every output, whichever way it was encoded: `place` puts the
    // finished file at outputPath (a rename from its temporary file, so a failure leaves
    // whatever was there), then with chkAttributes the output takes the source's modification
    // time and permission bits, then the case option renames it. The outcome's path is where
    // the output ends up; width and height are left for the caller.
    SaveOutcome commitOutput(const QString& sourcePath, const QString& outputPath,
                             const std::function<imaging::Status()>& place) const;

    // Applies the case option to a written file at path: renames it (replacing a file of that
    // name) and returns the new path; the path itself when the option is off or the rename failed.
    QString applyCaseOption(const QString& path) const;

    struct Document;

private:
    const JobSettings& s;
    std::unique_ptr<Document> doc;
};

} // namespace vx
