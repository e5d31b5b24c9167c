#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace vx::ui {

// A picture viewer on a white ground: actual size, fit keeping the aspect ratio, or stretched,
// with zoom steps in and out from the current scale. It only draws; loading is elsewhere.
// With region marking on, dragging the left button marks a rectangle (a rubber band) in the
// pixels of the picture the viewer stands for; a click without dragging clears it.
class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    enum ZoomMode { ActualSize = 1, FitAspect = 2, Stretch = 6 };

    explicit PhotoViewer(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    // The picture shown may be a reduced copy: sourceSize is the size of the picture it stands
    // for, in whose pixels the marked region is given (the image's own size when empty).
    void setImage(const QImage& image, const QSize& sourceSize);
    void clear();
    const QImage& image() const { return image_; }
    QSize sourceSize() const { return sourceSize_.isEmpty() ? image_.size() : sourceSize_; }
    bool isEmpty() const { return image_.isNull(); }

    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return mode_; }
    void zoomIn();
    void zoomOut();
    // The factor the picture is drawn at horizontally (1 = actual size).
    double currentScale() const;

    void setRegionMarking(bool on) { marking_ = on; }
    std::optional<QRect> markedRegion() const { return region_; }
    // Forgets the marked rectangle without announcing it.
    void clearMarkedRegion();
    // Where the picture is drawn inside the viewer.
    QRectF pictureRect() const { return targetRect(); }

    QSize sizeHint() const override { return {209, 209}; }

Q_SIGNALS:
    void rightButtonReleased(const QPoint& globalPos);
    // A rectangle was marked, or a click cleared it.
    void markedRegionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF targetRect() const;
    QPointF toSource(const QPointF& viewerPoint) const;
    QRectF toViewer(const QRect& sourceRect) const;

    QImage image_;
    QSize sourceSize_;
    ZoomMode mode_ = FitAspect;
    double stepScale_ = 0; // > 0 after a zoom step: the scale the user zoomed to
    bool marking_ = false;
    bool dragging_ = false;
    QPoint dragFrom_;
    QPoint dragTo_;
    std::optional<QRect> region_;
};

} // namespace vx::ui
