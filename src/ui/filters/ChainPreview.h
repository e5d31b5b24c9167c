#pragma once

#include "core/preview/PreviewService.h"
#include "ui/widgets/PhotoViewer.h"

#include <QObject>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QToolButton;

namespace vx::ui {

class ChainPreviewZoom;
class JobDocument;

// The chain preview gbFilterPreview: the preview photo cboPhotoPreview (one blank and the
// path per photo), the step buttons, and PhotoViewer2 showing that photo's first page with the
// whole enabled chain applied. Rebuilds run on the preview service's worker: the window stays
// responsive, a newer rebuild replaces an older one, and only the newest picture is shown.
// The status strip says "Updating preview..." with a progress bar while a chain is applied.
// On a large photo a stand-in computed on a copy sized for the view shows first (except at
// actual size), and the exact full-size picture replaces it.
// A rectangle dragged on the viewer limits the effects to it; a click clears it.
class ChainPreview : public QObject {
    Q_OBJECT
public:
    // The largest side of the picture handed to the viewer; the chain itself always runs on
    // the full-size page, as the batch does.
    static constexpr int maxDisplaySide = 2048;
    // The smallest copy stand-ins are computed on, however small the view.
    static constexpr int minStandInSide = 512;

    // The viewer is the zoom menu's; status and progress are the window's status strip, which
    // shows "Updating preview..." and the progress while a chain is applied.
    ChainPreview(JobDocument& document, ChainPreviewZoom& zoom, QLabel* status,
                 QProgressBar* progress, QObject* parent);

    QGroupBox* box() const { return box_; }
    QComboBox* photoCombo() const { return cboPhotoPreview_; }
    PhotoViewer* viewer() const { return viewer_; }

    // Refills cboPhotoPreview from the photo list and selects the first photo (which rebuilds).
    // A change of the photo list calls it once the change is complete (queued).
    void updatePhotoPreviewCombo();
    bool isComboUpdatePending() const { return comboUpdatePending_; }
    // Rebuilds the preview of the selected photo with the job's chain.
    void updateFilterPreview();
    // Empties the viewer and forgets a rebuild in progress.
    void clearPreviewViewer();
    // The selected photo's path (leading blanks removed); "" when there is none.
    QString photoPath() const;
    bool isRebuilding() const { return rebuilding_; }
    // The zoom mode the filter editor's views open in (the zoom menu's last choice).
    PhotoViewer::ZoomMode editorZoomMode() const;

Q_SIGNALS:
    // The newest rebuild ended: its picture is on view (or the viewer is empty after a failure).
    void previewShown();

private:
    void scheduleComboUpdate();
    void selectionChanged();
    void step(int delta);
    void showResult(quint64 generation, const preview::PreviewResult& result);
    void showProgress(quint64 generation, int position);
    void showStandIn(quint64 generation, const preview::PreviewResult& draft);
    void endRebuild();

    JobDocument& document_;
    ChainPreviewZoom& zoom_;
    QLabel* status_;
    QProgressBar* progress_;
    QGroupBox* box_;
    QComboBox* cboPhotoPreview_;
    QToolButton* cmdPreviewLeft_;
    QToolButton* cmdPreviewRight_;
    PhotoViewer* viewer_;
    preview::PreviewWorker worker_;

    bool comboUpdatePending_ = false;
    bool rebuilding_ = false;
    bool newPhoto_ = true; // the next picture is of a newly chosen photo: zoom rule
    QString savedStatus_;  // the status text the rebuild replaced
};

} // namespace vx::ui
