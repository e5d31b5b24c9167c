#pragma once

#include "ui/filters/panels/FilterPanel.h"

class QComboBox;

namespace vx::ui {

class ColorButton;

// gbBorder: the border width list ("0" to "50") and the border colour.
class BorderPanel : public FilterPanel {
    Q_OBJECT
public:
    explicit BorderPanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString& value) override;
    QString value() const override;
    void reset() override;

private:
    QComboBox* width_;
    ColorButton* color_;
    bool loading_ = false;
};

} // namespace vx::ui
