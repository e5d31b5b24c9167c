/*
 * Builds the chain preview's viewer and its right-click zoom menu, and keeps the Zoom Full check
 * mark and the mode given to the editor's viewers in step. Zoom In and Zoom Out go straight to the
 * viewer. Both Zoom Full entries go through zoomFull, which checks its entry, picks a zoom mode by
 * comparing the picture's source size with the viewer's current size, stores that mode and emits
 * editorZoomModeChanged. applyCheckedEntry repeats that choice for whichever entry is checked, so
 * it has to run again once a new picture is in the viewer.
 */
#include "ui/widgets/ChainPreviewZoom.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace vx::ui {

ChainPreviewZoom::ChainPreviewZoom(QWidget* parentWidget) : QObject(parentWidget) {
    viewer_ = new PhotoViewer(parentWidget);
    viewer_->setObjectName(QStringLiteral("PhotoViewer2"));
    viewer_->hide(); // until the filter step places it

    menu_ = new QMenu(parentWidget);
    menu_->setObjectName(QStringLiteral("mnuPhotoPreviewMenu2"));
    QAction* zoomIn = menu_->addAction(QStringLiteral("Zoom In"));
    zoomIn->setObjectName(QStringLiteral("mnuZoomin2"));
    QAction* zoomOut = menu_->addAction(QStringLiteral("Zoom Out"));
    zoomOut->setObjectName(QStringLiteral("mnuZoomOut2"));
    menu_->addSeparator();
    mnuZoomFull2_ = menu_->addAction(QStringLiteral("Zoom Full"));
    mnuZoomFull2_->setObjectName(QStringLiteral("mnuZoomFull2"));
    mnuZoomFullAspectRatio2_ = menu_->addAction(QStringLiteral("Zoom Full (aspect ratio)"));
    mnuZoomFullAspectRatio2_->setObjectName(QStringLiteral("mnuZoomFullAspectRatio2"));
    // The action group is exclusive by default, so checking one Zoom Full entry unchecks the
    // other.
    auto* fitting = new QActionGroup(menu_);
    for (QAction* a : {mnuZoomFull2_, mnuZoomFullAspectRatio2_}) {
        a->setCheckable(true);
        fitting->addAction(a);
    }
    // The aspect-ratio entry starts checked, matching editorMode_'s initial FitAspect.
    mnuZoomFullAspectRatio2_->setChecked(true);

    connect(zoomIn, &QAction::triggered, viewer_, &PhotoViewer::zoomIn);
    connect(zoomOut, &QAction::triggered, viewer_, &PhotoViewer::zoomOut);
    connect(mnuZoomFull2_, &QAction::triggered, this, [this] { zoomFull(false); });
    connect(mnuZoomFullAspectRatio2_, &QAction::triggered, this, [this] { zoomFull(true); });
    // The viewer reports the release in global coordinates, which is what popup expects.
    connect(viewer_, &PhotoViewer::rightButtonReleased, menu_,
            [this](const QPoint& at) { menu_->popup(at); });
}

void ChainPreviewZoom::applyCheckedEntry() {
    zoomFull(mnuZoomFullAspectRatio2_->isChecked());
}

void ChainPreviewZoom::zoomFull(bool keepAspect) {
    (keepAspect ? mnuZoomFullAspectRatio2_ : mnuZoomFull2_)->setChecked(true);
    // Compared with the viewer's size now, which follows the window's size.
    const QSize picture = viewer_->sourceSize();
    // A source larger in either direction gets FitAspect or Stretch. For example, 3000×2000 in a
    // 400×300 viewer is larger. A source of 800×600 in a 1024×768 viewer stays ActualSize
    // whichever entry is checked.
    const bool larger = picture.width() > viewer_->width() || picture.height() > viewer_->height();
    PhotoViewer::ZoomMode mode = PhotoViewer::ActualSize;
    if (larger)
        mode = keepAspect ? PhotoViewer::FitAspect : PhotoViewer::Stretch;
    viewer_->setZoomMode(mode);
    // Stored and emitted even for ActualSize, so editorZoomMode always equals the mode last
    // emitted.
    editorMode_ = mode;
    Q_EMIT editorZoomModeChanged(mode);
}

} // namespace vx::ui
