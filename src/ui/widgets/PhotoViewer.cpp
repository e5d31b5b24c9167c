/*
 * Draws one image scaled into the widget and turns mouse drags into a rectangle in source-picture
 * pixels. targetRect is the one place where the drawn rectangle is worked out, from the zoom mode
 * or a zoom step. Painting, currentScale and both coordinate mappings go through it, so they
 * always agree. Setting an image or a zoom mode drops any zoom step. Press and move track
 * dragFrom_ and dragTo_ in viewer pixels while dragging_ is set. Release maps them to source
 * pixels, clips them, and emits markedRegionChanged only when the stored region actually changes.
 */
#include "ui/widgets/PhotoViewer.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vx::ui {

namespace {
constexpr double zoomStep = 1.25;
// A press and release closer than this (in viewer pixels) is a click, not a drag.
constexpr int dragThreshold = 3;
} // namespace

PhotoViewer::PhotoViewer(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rectangle with white before drawing, so Qt does not need to clear
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void PhotoViewer::setImage(const QImage& image) {
    setImage(image, QSize());
}

void PhotoViewer::setImage(const QImage& image, const QSize& sourceSize) {
    image_ = image;
    sourceSize_ = sourceSize;
    stepScale_ = 0;
    update();
}

void PhotoViewer::clear() {
    setImage({});
}

void PhotoViewer::setZoomMode(ZoomMode mode) {
    mode_ = mode;
    stepScale_ = 0;
    update();
}

void PhotoViewer::zoomIn() {
    if (image_.isNull())
        return;
    // A step starts from the scale drawn now, so the first step from a fitted picture multiplies
    // the fitted scale: 0.4 becomes 0.5.
    stepScale_ = currentScale() * zoomStep;
    update();
}

void PhotoViewer::zoomOut() {
    if (image_.isNull())
        return;
    // The 0.01 floor keeps stepScale_ above zero, so the step stays in force and the picture never
    // shrinks to nothing.
    stepScale_ = std::max(0.01, currentScale() / zoomStep);
    update();
}

double PhotoViewer::currentScale() const {
    if (image_.isNull())
        return 1.0;
    // Measures the horizontal scale only, because in Stretch the vertical factor can differ. A
    // null image reports 1.
    return targetRect().width() / image_.width();
}

void PhotoViewer::clearMarkedRegion() {
    region_.reset();
    dragging_ = false;
    update();
}

QRectF PhotoViewer::targetRect() const {
    const QSizeF area = size();
    const QSizeF picture = image_.size();
    QSizeF drawn = picture;
    // A zoom step overrides the mode until setImage or setZoomMode resets stepScale_ to 0.
    // ActualSize keeps the picture's own size.
    if (stepScale_ > 0) {
        drawn = picture * stepScale_;
    } else if (mode_ == Stretch) {
        drawn = area;
    } else if (mode_ == FitAspect) {
        drawn = picture.scaled(area, Qt::KeepAspectRatio);
    }
    // Centred in both directions. A picture larger than the viewer gets negative offsets and is
    // cut off on every side.
    return QRectF(QPointF((area.width() - drawn.width()) / 2, (area.height() - drawn.height()) / 2),
                  drawn);
}

QPointF PhotoViewer::toSource(const QPointF& p) const {
    const QRectF target = targetRect();
    const QSize source = sourceSize();
    if (target.isEmpty())
        return {};
    // Maps through the drawn rectangle into source pixels, which differ from image pixels when a
    // reduced copy is shown. For example, with a 4000 wide source drawn 500 wide, a point 250
    // viewer pixels right of the left edge maps to x 2000. Points outside the picture map outside
    // the source and are not clamped here.
    return {(p.x() - target.left()) * source.width() / target.width(),
            (p.y() - target.top()) * source.height() / target.height()};
}

QRectF PhotoViewer::toViewer(const QRect& r) const {
    const QRectF target = targetRect();
    const QSize source = sourceSize();
    // With no source size, the result is an empty rectangle, which paintEvent skips.
    if (source.isEmpty())
        return {};
    const double sx = target.width() / source.width();
    const double sy = target.height() / source.height();
    return {target.left() + r.left() * sx, target.top() + r.top() * sy, r.width() * sx,
            r.height() * sy};
}

void PhotoViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (image_.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(targetRect(), image_);
    QRectF band;
    // While dragging, the live band is drawn in viewer coordinates. Otherwise the stored region is
    // mapped back through the current targetRect, so it follows zoom changes.
    if (dragging_)
        band = QRectF(dragFrom_, dragTo_).normalized();
    else if (region_)
        band = toViewer(*region_);
    if (!band.isEmpty()) {
        // A solid white line under a dashed black one keeps the band visible on both light and
        // dark pictures.
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(band);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(band);
    }
}

void PhotoViewer::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // A drag starts only with marking on, the left button pressed, and an image shown.
    if (!marking_ || event->button() != Qt::LeftButton || image_.isNull())
        return;
    dragging_ = true;
    dragFrom_ = dragTo_ = event->position().toPoint();
}

void PhotoViewer::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (!dragging_)
        return;
    dragTo_ = event->position().toPoint();
    update();
}

void PhotoViewer::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The right button is reported before the drag checks, whether or not marking is on.
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonReleased(event->globalPosition().toPoint());
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    dragTo_ = event->position().toPoint();
    const QPoint moved = dragTo_ - dragFrom_;
    // Under 3 pixels on both axes counts as a click. A move of (2, -2), for example, leaves marked
    // empty and so clears the region.
    const bool click = std::abs(moved.x()) < dragThreshold && std::abs(moved.y()) < dragThreshold;
    std::optional<QRect> marked;
    if (!click) {
        // In the source picture's pixels, clipped to it.
        const QPointF a = toSource(dragFrom_);
        const QPointF b = toSource(dragTo_);
        const QRect whole(QPoint(0, 0), sourceSize());
        // Takes the floor of the smaller corner and the ceiling of the larger, minus 1 because
        // QRect's bottom-right is inclusive, so every source pixel the band touches is covered.
        // For example, 10.4 to 20.6 gives left 10, right 20 and width 11.
        const QRect r = QRect(QPoint(int(std::floor(std::min(a.x(), b.x()))),
                                     int(std::floor(std::min(a.y(), b.y())))),
                              QPoint(int(std::ceil(std::max(a.x(), b.x()))) - 1,
                                     int(std::ceil(std::max(a.y(), b.y()))) - 1))
                            .intersected(whole);
        if (!r.isEmpty())
            marked = r;
    }
    update();
    // No repaint-only change is announced. For example, a click with no region marked emits
    // nothing.
    if (marked == region_)
        return;
    region_ = marked;
    Q_EMIT markedRegionChanged();
}

} // namespace vx::ui
