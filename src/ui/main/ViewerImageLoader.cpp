#include "ui/main/ViewerImageLoader.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/Pixels.h"

namespace vx::ui {

ViewerImageLoader::ViewerImageLoader(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1);
}

ViewerImageLoader::~ViewerImageLoader() {
    cancel();
    pool_.clear();
    pool_.waitForDone();
}

quint64 ViewerImageLoader::request(const QString& path) {
    const quint64 generation = ++generation_;
    pool_.clear(); // requests not yet started are stale now
    pool_.start([this, generation, path] {
        if (generation != generation_.load())
            return;
        Loaded result = decode(path);
        result.generation = generation;
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                if (result.generation == generation_.load())
                    Q_EMIT loaded(result);
            },
            Qt::QueuedConnection);
    });
    return generation;
}

void ViewerImageLoader::cancel() {
    ++generation_;
}

ViewerImageLoader::Loaded ViewerImageLoader::decode(const QString& path) {
    Loaded out;
    out.path = path;
    imaging::LoadOptions options;
    options.sequential = true; // one pass: scale down, then draw
    auto image = imaging::loadImage(path.toStdString(), options);
    if (!image) {
        out.error = QString::fromStdString(image.error());
        return out;
    }
    out.width = image->width();
    out.height = image->height();
    auto shown = imaging::fitWithin(image.value(), maxDisplaySide, maxDisplaySide);
    if (!shown) {
        out.error = QString::fromStdString(shown.error());
        return out;
    }
    auto pixels = imaging::toRgba8(shown.value());
    if (!pixels) {
        out.error = QString::fromStdString(pixels.error());
        return out;
    }
    QImage picture(pixels->bytes.data(), pixels->width, pixels->height, pixels->width * 4,
                   QImage::Format_RGBA8888);
    out.image = picture.copy(); // own the bytes
    out.ok = !out.image.isNull();
    return out;
}

} // namespace vx::ui
