#pragma once

#include <QImage>
#include <QWidget>

namespace vx::ui {

// A picture viewer on a white ground: actual size, fit keeping the aspect ratio, or stretched,
// with zoom steps in and out from the current scale. It only draws; loading is elsewhere.
class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    enum ZoomMode { ActualSize = 1, FitAspect = 2, Stretch = 6 };

    explicit PhotoViewer(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void clear();
    const QImage& image() const { return image_; }
    bool isEmpty() const { return image_.isNull(); }

    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return mode_; }
    void zoomIn();
    void zoomOut();
    // The factor the picture is drawn at horizontally (1 = actual size).
    double currentScale() const;

    QSize sizeHint() const override { return {209, 209}; }

Q_SIGNALS:
    void rightButtonReleased(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF targetRect() const;

    QImage image_;
    ZoomMode mode_ = FitAspect;
    double stepScale_ = 0; // > 0 after a zoom step: the scale the user zoomed to
};

} // namespace vx::ui
