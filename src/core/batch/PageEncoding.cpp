#include "core/batch/PageEncoding.h"

#include "core/batch/BatchLog.h"
#include "core/batch/OutputWriter.h"
#include "core/batch/SourceReader.h"
#include "platform/imaging/Loader.h"

namespace vx {

namespace {

imaging::Result<imaging::Image> loadPage(const JobSettings& s, const QString& path, int page,
                                         bool sequential) {
    auto image = LoadSourcePhoto(path, page, sequential);
    // A resize that enlarges reads the picture out of order: decode it in full first.
    if (image && sequential && !resizeStreams(s, image->width(), image->height()))
        image = imaging::materialize(image.value());
    return image;
}

} // namespace

PageEncoded encodePage(const JobSettings& s, const QString& path, int page, bool sequential,
                       const std::function<void(imaging::Image&)>& prepare,
                       const std::function<QString(const imaging::Image&)>& write) {
    auto image = loadPage(s, path, page, sequential);
    if (!image)
        return {true, QString::fromStdString(image.error())};
    if (prepare)
        prepare(image.value());
    const QString reason = write(image.value());
    if (reason.isEmpty() || !sequential)
        return {false, reason};

    qCDebug(lcBatch) << "streamed write failed, reading in full:" << reason;
    image = loadPage(s, path, page, false);
    if (!image)
        return {true, QString::fromStdString(image.error())};
    return {false, write(image.value())};
}

} // namespace vx
