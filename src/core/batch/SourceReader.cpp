#include "core/batch/SourceReader.h"

#include "core/batch/BatchLog.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/PageReader.h"

#include <QFile>
#include <optional>

namespace vx {

namespace {

// The multi-page source whose pages this thread is reading. A run reads a document's pages one
// after another, so the document is opened once and kept until its last page is read or
// another photo is asked for, rather than opened again (and, for a TIFF, walked from its first
// page) for every page. Each thread keeps its own: the readers are not shared.
struct OpenDocument {
    QString path;
    std::optional<imaging::PageReader> reader;
};
thread_local OpenDocument tDocument;

std::string encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The kept document for the path, opened now when it is not kept yet or the file on disk has
// changed since; nullptr when it cannot be opened (the caller reports why).
imaging::PageReader* documentFor(const QString& path, QString* error) {
    if (tDocument.reader && tDocument.path == path && tDocument.reader->stillCurrent())
        return &*tDocument.reader;
    tDocument.reader.reset();
    auto reader = imaging::PageReader::open(encoded(path));
    if (!reader) {
        *error = QString::fromStdString(reader.error());
        return nullptr;
    }
    tDocument.path = path;
    tDocument.reader = std::move(reader).value();
    return &*tDocument.reader;
}

} // namespace

void closeSourceDocument() {
    tDocument.reader.reset();
    tDocument.path.clear();
}

bool isMultiPageKind(const QString& path) {
    const QString upper = path.toUpper();
    return upper.endsWith(QStringLiteral(".TIF")) || upper.endsWith(QStringLiteral(".TIFF")) ||
           upper.endsWith(QStringLiteral(".GIF")) || upper.endsWith(QStringLiteral(".PDF"));
}

int probePageCount(const QString& path) {
    if (!isMultiPageKind(path))
        return 0;
    QString error;
    const imaging::PageReader* document = documentFor(path, &error);
    if (!document) {
        qCDebug(lcBatch) << "page probe failed:" << error;
        return 0;
    }
    const int pages = document->pageCount();
    // A one-page source is read as a single photo: nothing to keep open for it.
    if (pages < 2)
        closeSourceDocument();
    return pages >= 2 ? pages : 0;
}

imaging::Result<imaging::Image>
LoadSourcePhoto(const QString& path, int page, bool sequential,
                const std::function<imaging::ReducedSize(int, int)>& resizedTo) {
    imaging::LoadOptions options;
    options.page = page < 1 ? 1 : page;
    options.sequential = sequential;
    options.resizedTo = resizedTo;
    if (page >= 1 && isMultiPageKind(path)) {
        QString error;
        if (imaging::PageReader* document = documentFor(path, &error)) {
            auto image = document->load(options);
            if (image) {
                if (page >= document->pageCount())
                    closeSourceDocument();
                return image;
            }
            error = QString::fromStdString(image.error());
        }
        // Tried once more below, on the file opened afresh.
        closeSourceDocument();
        qCDebug(lcBatch) << "read failed, trying once more:" << error;
        return imaging::loadImage(encoded(path), options);
    }
    const std::string file = encoded(path);
    auto image = imaging::loadImage(file, options);
    if (!image) {
        qCDebug(lcBatch) << "read failed, trying once more:"
                         << QString::fromStdString(image.error());
        image = imaging::loadImage(file, options);
    }
    return image;
}

} // namespace vx
