#pragma once

#include "ui/widgets/PhotoViewer.h"

#include <QObject>

class QAction;
class QMenu;

namespace vx::ui {

// The zoom menu mnuPhotoPreviewMenu2 of the chain preview's viewer PhotoViewer2. A picture
// larger than the viewer (in either direction) is stretched ("Zoom Full") or fitted ("Zoom
// Full (aspect ratio)"); a smaller one is shown at actual size. The chosen mode also goes to
// the filter editor's viewers (editorZoomModeChanged). The check mark lasts for the program run.
class ChainPreviewZoom : public QObject {
    Q_OBJECT
public:
    explicit ChainPreviewZoom(QWidget* parentWidget);

    // PhotoViewer2, for the filter step's preview group to place in its layout.
    PhotoViewer* viewer() const { return viewer_; }
    QMenu* menu() const { return menu_; }

    // Runs the checked "Zoom Full" entry again: after a photo was loaded into the viewer.
    void applyCheckedEntry();
    // The mode the editor's viewers were last given.
    PhotoViewer::ZoomMode editorZoomMode() const { return editorMode_; }

Q_SIGNALS:
    void editorZoomModeChanged(vx::ui::PhotoViewer::ZoomMode mode);

private:
    void zoomFull(bool keepAspect);

    PhotoViewer* viewer_;
    QMenu* menu_;
    QAction* mnuZoomFull2_;
    QAction* mnuZoomFullAspectRatio2_;
    PhotoViewer::ZoomMode editorMode_ = PhotoViewer::FitAspect;
};

} // namespace vx::ui
