#pragma once

#include "ui/filters/panels/FilterPanel.h"

class QCheckBox;

namespace vx::ui {

// gbFlip: flip vertically and horizontally, written "1" or "0" each.
class FlipPanel : public FilterPanel {
    Q_OBJECT
public:
    explicit FlipPanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString& value) override;
    QString value() const override;
    void reset() override;

private:
    QCheckBox* vertical_;
    QCheckBox* horizontal_;
    bool loading_ = false;
};

} // namespace vx::ui
