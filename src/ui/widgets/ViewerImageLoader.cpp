/*
 * Wraps a PreviewWorker for a viewer. request stores the path and asks for page 1, limited to
 * maxDisplaySide. The worker's finished signal is turned into a Loaded value and re-emitted as
 * loaded.
 */
#include "ui/widgets/ViewerImageLoader.h"

namespace vx::ui {

ViewerImageLoader::ViewerImageLoader(QObject* parent) : QObject(parent) {
    connect(&worker_, &preview::PreviewWorker::finished, this,
            [this](quint64 generation, const preview::PreviewResult& result) {
                Loaded out;
                out.generation = generation;
                // The path is taken from path_, the most recent request, not from the result, so
                // it names the photo only for a result of the newest generation.
                out.path = path_;
                out.ok = result.ok;
                out.error = result.error;
                if (result.ok) {
                    out.width = result.fullWidth;
                    out.height = result.fullHeight;
                    out.image = toQImage(result.picture);
                    // A conversion that yields a null image turns a successful decode into a
                    // failure, with result.error kept as it came.
                    out.ok = !out.image.isNull();
                }
                Q_EMIT loaded(out);
            });
}

ViewerImageLoader::~ViewerImageLoader() = default; // the worker cancels and waits

quint64 ViewerImageLoader::request(const QString& path) {
    path_ = path;
    preview::PreviewRequest request; // no filters: the page as loaded
    request.maxSide = maxDisplaySide;
    request.pictureOnly = true;
    // The worker's return value is passed on unchanged as the generation that loaded will later
    // report.
    return worker_.requestPhoto(path, 1, std::move(request));
}

void ViewerImageLoader::cancel() {
    worker_.cancel();
}

QImage ViewerImageLoader::toQImage(const imaging::Rgba8& picture) {
    if (picture.width <= 0 || picture.height <= 0 || picture.bytes.empty())
        return {};
    // The QImage only wraps picture.bytes, at four bytes per pixel per row. copy gives the result
    // its own buffer, because the wrapped bytes belong to picture.
    const QImage view(picture.bytes.data(), picture.width, picture.height, picture.width * 4,
                      QImage::Format_RGBA8888);
    return view.copy();
}

} // namespace vx::ui
