#pragma once

#include "ui/filters/panels/FilterPanel.h"

class QComboBox;

namespace vx::ui {

// gbBlackAndWhite: the mode list; the FilterValue is the list position.
class BlackAndWhitePanel : public FilterPanel {
    Q_OBJECT
public:
    explicit BlackAndWhitePanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString& value) override;
    QString value() const override;
    void reset() override;

private:
    QComboBox* mode_;
    bool loading_ = false;
};

} // namespace vx::ui
