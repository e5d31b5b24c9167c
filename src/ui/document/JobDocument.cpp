/*
 * Holds the job being edited and the preview photo's path, and emits a signal for each change;
 * both setters return early when the value is unchanged, so repeated calls emit nothing.
 */
#include "ui/document/JobDocument.h"

namespace vx::ui {

JobDocument::JobDocument(QObject* parent) : QObject(parent) {}

void JobDocument::setModified(bool modified) {
    if (job_.ProjectModified == modified)
        return;
    job_.ProjectModified = modified;
    Q_EMIT modifiedChanged(modified);
}

void JobDocument::setPreviewPhoto(const QString& path) {
    if (path == previewPhoto_)
        return;
    previewPhoto_ = path;
    Q_EMIT previewPhotoChanged(path);
}

void JobDocument::announceReplaced() {
    Q_EMIT jobReplaced();
}

void JobDocument::announcePhotosChanged() {
    Q_EMIT photosChanged();
}

} // namespace vx::ui
