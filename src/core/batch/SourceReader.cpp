#include "core/batch/SourceReader.h"

#include "core/batch/BatchLog.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Pages.h"

#include <QFile>

namespace vx {

bool isMultiPageKind(const QString& path) {
    const QString upper = path.toUpper();
    return upper.endsWith(QStringLiteral(".TIF")) || upper.endsWith(QStringLiteral(".TIFF")) ||
           upper.endsWith(QStringLiteral(".GIF")) || upper.endsWith(QStringLiteral(".PDF"));
}

int probePageCount(const QString& path) {
    if (!isMultiPageKind(path))
        return 0;
    const auto count = imaging::pageCount(QFile::encodeName(path).toStdString());
    if (!count) {
        qCDebug(lcBatch) << "page probe failed:" << QString::fromStdString(count.error());
        return 0;
    }
    return count.value() >= 2 ? count.value() : 0;
}

imaging::Result<imaging::Image> LoadSourcePhoto(const QString& path, int page, bool sequential) {
    imaging::LoadOptions options;
    options.page = page < 1 ? 1 : page;
    options.sequential = sequential;
    const std::string file = QFile::encodeName(path).toStdString();
    auto image = imaging::loadImage(file, options);
    if (!image) {
        qCDebug(lcBatch) << "read failed, trying once more:"
                         << QString::fromStdString(image.error());
        image = imaging::loadImage(file, options);
    }
    return image;
}

} // namespace vx
