#include "ui/main/PhotoViewer.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vx::ui {

namespace {
constexpr double zoomStep = 1.25;
}

PhotoViewer::PhotoViewer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void PhotoViewer::setImage(const QImage& image) {
    image_ = image;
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
    stepScale_ = currentScale() * zoomStep;
    update();
}

void PhotoViewer::zoomOut() {
    if (image_.isNull())
        return;
    stepScale_ = std::max(0.01, currentScale() / zoomStep);
    update();
}

double PhotoViewer::currentScale() const {
    if (image_.isNull())
        return 1.0;
    return targetRect().width() / image_.width();
}

QRectF PhotoViewer::targetRect() const {
    const QSizeF area = size();
    const QSizeF picture = image_.size();
    QSizeF drawn = picture;
    if (stepScale_ > 0) {
        drawn = picture * stepScale_;
    } else if (mode_ == Stretch) {
        drawn = area;
    } else if (mode_ == FitAspect) {
        drawn = picture.scaled(area, Qt::KeepAspectRatio);
    }
    return QRectF(QPointF((area.width() - drawn.width()) / 2, (area.height() - drawn.height()) / 2),
                  drawn);
}

void PhotoViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (image_.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(targetRect(), image_);
}

void PhotoViewer::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonReleased(event->globalPosition().toPoint());
}

} // namespace vx::ui
