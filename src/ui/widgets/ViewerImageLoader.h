#pragma once

#include "core/preview/PreviewService.h"

#include <QImage>
#include <QObject>
#include <QString>

namespace vx::ui {

// Decodes photos for a viewer off the user-interface thread, through the preview service (so
// the viewer shows a page exactly as the batch reads it). The newest request wins: an older
// request that has not started is dropped, and the result of one that was overtaken is not
// delivered. The destructor waits for a decode in progress.
class ViewerImageLoader : public QObject {
    Q_OBJECT
public:
    struct Loaded {
        quint64 generation = 0;
        QString path;
        bool ok = false;
        int width = 0; // of the photo (page 1), in pixels
        int height = 0;
        QImage image; // for display; at most maxDisplaySide pixels on its longer side
        QString error;
    };

    // Photos larger than this are scaled down for display; zooming works on the smaller copy.
    static constexpr int maxDisplaySide = 2048;

    explicit ViewerImageLoader(QObject* parent = nullptr);
    ~ViewerImageLoader() override;

    // Starts decoding page 1 of path (PDF pages at 110 DPI); returns the request's generation.
    quint64 request(const QString& path);
    // Forgets every request: nothing is delivered until the next one.
    void cancel();
    quint64 latestGeneration() const { return worker_.latestGeneration(); }

    // The display picture of a preview result (a deep copy: it owns its bytes).
    static QImage toQImage(const imaging::Rgba8& picture);

Q_SIGNALS:
    void loaded(const vx::ui::ViewerImageLoader::Loaded& result);

private:
    preview::PreviewWorker worker_;
    QString path_; // of the newest request
};

} // namespace vx::ui
