#pragma once

#include "core/batch/Job.h"

#include <QObject>
#include <QString>

namespace vx::ui {

// The job the windows edit: the one Job of the program run, whether it has changes to save,
// and the preview photo (the photo chosen in the chain preview, which the rename preview and
// the filter editor show). The main window owns it and hands it to every panel; panels edit the
// job through it and follow its signals, so none of them needs the main window.
class JobDocument : public QObject {
    Q_OBJECT
public:
    explicit JobDocument(QObject* parent = nullptr);

    Job& job() { return job_; }
    const Job& job() const { return job_; }

    // The project has changes to save.
    bool isModified() const { return job_.ProjectModified; }
    void setModified(bool modified = true);

    // "" when there is none.
    QString previewPhoto() const { return previewPhoto_; }
    void setPreviewPhoto(const QString& path);

    // Tells the panels what changed in the job as a whole or in its photo list.
    void announceReplaced();
    void announcePhotosChanged();

Q_SIGNALS:
    // The job was replaced as a whole (New, Open, the command line): panels show it again.
    void jobReplaced();
    // Photos were added, removed or reordered.
    void photosChanged();
    void modifiedChanged(bool modified);
    void previewPhotoChanged(const QString& path);

private:
    Job job_;
    QString previewPhoto_;
};

} // namespace vx::ui
