/*
 * Lets the user drag a rubber band over the shown picture and reports the marked area in picture
 * pixels. Press starts the band at the pointer, move stretches it, and release turns it into a
 * picture rectangle using pictureRect. A click under the slack, or an area that lies wholly off
 * the picture, emits regionCleared instead. The band stays visible after a mark until clearRegion,
 * a new press or a resize hides it.
 */
#include "ui/filters/RegionViewer.h"

#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>
#include <cmath>

namespace vx::ui {

namespace {
// A press and release this close together is a click, not a rectangle.
constexpr int kClickSlack = 3;
} // namespace

RegionViewer::RegionViewer(QWidget* parent)
    : PhotoViewer(parent), band_(new QRubberBand(QRubberBand::Rectangle, this)) {
    setCursor(Qt::CrossCursor);
}

void RegionViewer::clearRegion() {
    band_->hide();
    dragging_ = false;
}

// Stretch fills the viewer, FitAspect scales the picture to fit while keeping its proportions, and
// any other mode keeps its natural size. The result is centred. Example: in a 400x300 viewer with
// FitAspect, an 800x400 picture is drawn 400x200 with its top left corner at (0,50).
QRectF RegionViewer::pictureRect() const {
    const QSizeF area = size();
    QSizeF drawn = image().size();
    if (zoomMode() == Stretch)
        drawn = area;
    else if (zoomMode() == FitAspect)
        drawn = drawn.scaled(area, Qt::KeepAspectRatio);
    return QRectF(QPointF((area.width() - drawn.width()) / 2, (area.height() - drawn.height()) / 2),
                  drawn);
}

void RegionViewer::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and clicks with no picture shown, go to the base viewer unchanged.
    if (event->button() != Qt::LeftButton || isEmpty()) {
        PhotoViewer::mousePressEvent(event);
        return;
    }
    origin_ = event->position().toPoint();
    dragging_ = true;
    band_->setGeometry(QRect(origin_, QSize()));
    band_->show();
}

void RegionViewer::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        band_->setGeometry(QRect(origin_, event->position().toPoint()).normalized());
    PhotoViewer::mouseMoveEvent(event);
}

void RegionViewer::mouseReleaseEvent(QMouseEvent* event) {
    // The base viewer gets every release first; only a left release that ends a drag continues.
    PhotoViewer::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    const QPoint end = event->position().toPoint();
    const QRect marked = QRect(origin_, end).normalized();
    const QRectF target = pictureRect();
    // Both axes must move less than the slack for the release to count as a click. A move of 10
    // pixels sideways with no vertical move is still a rectangle.
    if ((std::abs(end.x() - origin_.x()) < kClickSlack &&
         std::abs(end.y() - origin_.y()) < kClickSlack) ||
        target.isEmpty()) {
        band_->hide();
        Q_EMIT regionCleared();
        return;
    }
    // Widget pixels to picture pixels, kept inside the picture.
    const double sx = image().width() / target.width();
    const double sy = image().height() / target.height();
    const int left = std::clamp(static_cast<int>(std::floor((marked.left() - target.left()) * sx)),
                                0, image().width());
    const int top = std::clamp(static_cast<int>(std::floor((marked.top() - target.top()) * sy)), 0,
                               image().height());
    // QRect's right() is inclusive, so adding 1 gives the outer edge; ceil rounds it outward, and
    // 1 is taken off again when the region is emitted.
    const int right = std::clamp(
        static_cast<int>(std::ceil((marked.right() + 1 - target.left()) * sx)), 0, image().width());
    const int bottom =
        std::clamp(static_cast<int>(std::ceil((marked.bottom() + 1 - target.top()) * sy)), 0,
                   image().height());
    // A band lying wholly beside the picture clamps to zero width or height and is treated like a
    // click.
    if (right <= left || bottom <= top) {
        band_->hide();
        Q_EMIT regionCleared();
        return;
    }
    Q_EMIT regionMarked(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void RegionViewer::resizeEvent(QResizeEvent* event) {
    // The band was drawn for the old placement of the picture.
    band_->hide();
    // Hiding the band emits nothing, so listeners keep the last region they were given.
    PhotoViewer::resizeEvent(event);
}

} // namespace vx::ui
