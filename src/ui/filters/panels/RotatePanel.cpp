#include "ui/filters/panels/RotatePanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>

namespace vx::ui {

RotatePanel::RotatePanel(const FilterInfo& info, QWidget* parent) : SliderPanel(info, parent) {
    auto* ccw = new QPushButton(QStringLiteral("Rotate 90° CCW"), this);
    ccw->setObjectName(QStringLiteral("cmdRotate90CCW"));
    auto* cw = new QPushButton(QStringLiteral("Rotate 90° CW"), this);
    cw->setObjectName(QStringLiteral("cmdRotate90CW"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ccw);
    row->addWidget(cw);
    row->addStretch(1);
    grid()->addLayout(row, 1, 0, 1, 3);
    // The buttons set the angle (not add to it): pressed twice, "CW" stays at 90. Setting the
    // slider to the value it already has still redraws.
    const auto setAngle = [this](int angle) {
        if (slider(0)->value() == angle)
            Q_EMIT changed();
        else
            slider(0)->setValue(angle);
    };
    connect(cw, &QPushButton::clicked, this, [setAngle] { setAngle(90); });
    connect(ccw, &QPushButton::clicked, this, [setAngle] { setAngle(-90); });
}

} // namespace vx::ui
