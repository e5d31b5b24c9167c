#pragma once

#include "ui/filters/panels/FilterPanel.h"

namespace vx::ui {

// gbNoSettings: the filters that have nothing to set; their FilterValue is always "0".
class NoSettingsPanel : public FilterPanel {
    Q_OBJECT
public:
    explicit NoSettingsPanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString&) override {}
    QString value() const override { return QStringLiteral("0"); }
    void reset() override {}
    bool hasSettings() const override { return false; }
};

} // namespace vx::ui
