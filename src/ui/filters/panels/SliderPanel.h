#pragma once

#include "ui/filters/panels/FilterPanel.h"

#include <QList>

class QGridLayout;
class QLabel;
class QSlider;

namespace vx::ui {

// The panels made of sliders only (one to three), each with its caption and a label showing its
// value: gbGeneral, gb100, gbSoften, gbSwirlTwirl, gbWave, gbColorBalance, gbHueSaturation, and
// the angle of gbRotate. The FilterValue is the slider positions joined in order.
class SliderPanel : public FilterPanel {
    Q_OBJECT
public:
    explicit SliderPanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString& value) override;
    QString value() const override;
    void reset() override;
    bool isMoving() const override;

    QSlider* slider(int i) const { return sliders_.at(i); }

protected:
    QGridLayout* grid() const { return grid_; }

private:
    void onValueChanged(int i, int value);

    QGridLayout* grid_;
    QList<QSlider*> sliders_;
    QList<QLabel*> valueLabels_;
    bool redrawOnRelease_ = false; // sldGeneral: drawn only when let go
    bool loading_ = false;
};

} // namespace vx::ui
