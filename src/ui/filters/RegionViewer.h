#pragma once

#include "ui/main/PhotoViewer.h"

#include <QPoint>

class QRubberBand;

namespace vx::ui {

// A photo viewer on which the user marks a rectangle by dragging with the left button (a rubber
// band). The rectangle is reported in the shown picture's pixels; a click without dragging
// clears it. Used without zoom steps: the picture is placed by the zoom mode alone.
class RegionViewer : public PhotoViewer {
    Q_OBJECT
public:
    explicit RegionViewer(QWidget* parent = nullptr);

    // Forgets the marked rectangle without announcing it.
    void clearRegion();
    // Where the picture is drawn in the viewer.
    QRectF pictureRect() const;

Q_SIGNALS:
    void regionMarked(const QRect& pictureRegion);
    void regionCleared();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRubberBand* band_;
    QPoint origin_;
    bool dragging_ = false;
};

} // namespace vx::ui
