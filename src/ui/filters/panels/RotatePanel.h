#pragma once

#include "ui/filters/panels/SliderPanel.h"

namespace vx::ui {

// gbRotate: the angle slider and two buttons that set it to a quarter turn either way.
class RotatePanel : public SliderPanel {
    Q_OBJECT
public:
    explicit RotatePanel(const FilterInfo& info, QWidget* parent = nullptr);
};

} // namespace vx::ui
