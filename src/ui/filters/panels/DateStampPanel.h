#pragma once

#include "ui/filters/panels/FilterPanel.h"

class QComboBox;

namespace vx::ui {

class PositionGrid;
class StampStyle;

// gbDate: where the date comes from, its pattern, its style and its position.
class DateStampPanel : public FilterPanel {
    Q_OBJECT
public:
    explicit DateStampPanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString& value) override;
    QString value() const override;
    void reset() override;

private:
    QComboBox* use_;
    QComboBox* format_;
    StampStyle* style_;
    PositionGrid* position_;
    bool loading_ = false;
};

} // namespace vx::ui
