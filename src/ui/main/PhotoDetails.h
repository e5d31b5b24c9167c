#pragma once

#include "core/batch/PhotoItem.h"
#include "ui/widgets/ViewerImageLoader.h"

#include <QLocale>
#include <QObject>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;

namespace vx::ui {

class PhotoViewer;

// The details side of the photo step: the preview gbPreview with PhotoViewer1 and its zoom
// menu, and gbProperties with the five labels. The photo is decoded off the user-interface
// thread; the labels are filled when it has been read.
class PhotoDetails : public QObject {
    Q_OBJECT
public:
    // Photos narrower and lower than this are shown at actual size, never enlarged.
    static constexpr int actualSizeBound = 210;

    explicit PhotoDetails(QWidget* parentWidget);

    QGroupBox* previewBox() const { return gbPreview_; }
    QGroupBox* propertiesBox() const { return gbProperties_; }
    PhotoViewer* viewer() const { return viewer_; }
    QMenu* zoomMenu() const { return menu_; }

    // Shows the given row's photo, or the bare captions when there is none (empty list).
    void showSelectedPhotoDetails(const PhotoItem* item);
    void clearDetailsViewer();

    // The size label's number: bytes / 1024 in its shortest form with at most two decimals.
    static QString formatSizeKB(qint64 bytes, const QLocale& locale = QLocale());

Q_SIGNALS:
    // The labels and the viewer show the last requested photo (or its N/A texts).
    void detailsShown();

private:
    void showLoaded(const ViewerImageLoader::Loaded& result);
    void applyZoomRule();
    void setBareCaptions();

    QGroupBox* gbPreview_;
    QGroupBox* gbProperties_;
    PhotoViewer* viewer_;
    QLabel* lblName_;
    QLabel* lblFormat_;
    QLabel* lblSize_;
    QLabel* lblDimension_;
    QLabel* lblLastModified_;
    QMenu* menu_;
    QAction* mnuZoomin_;
    QAction* mnuZoomOut_;
    QAction* mnuZoomFull_;
    QAction* mnuZoomFullAspectRatio_;
    ViewerImageLoader loader_;
    PhotoItem current_;
    QSize shownSize_; // pixel size of the photo on show
};

} // namespace vx::ui
