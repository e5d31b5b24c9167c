#include "core/batch/PageEncoding.h"

#include "core/batch/BatchLog.h"
#include "core/batch/OutputWriter.h"
#include "core/batch/SourceReader.h"
#include "platform/imaging/Loader.h"

namespace vx {

namespace {

imaging::Result<imaging::Image> loadPage(const JobSettings& s, const QString& path, int page,
                                         PageRead how) {
    std::function<imaging::ReducedSize(int, int)> resizedTo;
    if (how.reduced && s.cboResize != 0)
        resizedTo = [&s](int width, int height) {
            const auto target = resizeTarget(s, width, height);
            return target ? imaging::ReducedSize{target->outWidth, target->outHeight}
                          : imaging::ReducedSize{};
        };
    auto image = LoadSourcePhoto(path, page, how.sequential, resizedTo);
    // A resize that enlarges reads the picture out of order: decode it in full first.
    if (image && how.sequential && !resizeStreams(s, image->sourceWidth(), image->sourceHeight()))
        image = imaging::materialize(image.value());
    return image;
}

} // namespace

PageEncoded encodePage(const JobSettings& s, const QString& path, int page, PageRead how,
                       const std::function<void(imaging::Image&)>& prepare,
                       const std::function<QString(const imaging::Image&)>& write) {
    auto image = loadPage(s, path, page, how);
    if (!image)
        return {true, QString::fromStdString(image.error())};
    if (prepare)
        prepare(image.value());
    const QString reason = write(image.value());
    if (reason.isEmpty() || !how.sequential)
        return {false, reason};

    qCDebug(lcBatch) << "streamed write failed, reading in full:" << reason;
    how.sequential = false;
    image = loadPage(s, path, page, how);
    if (!image)
        return {true, QString::fromStdString(image.error())};
    return {false, write(image.value())};
}

} // namespace vx
