#pragma once

#include "ui/filters/panels/FilterPanel.h"

#include <functional>

class QLineEdit;

namespace vx::ui {

class UpDownBox;
class PositionGrid;

// gbWatermarkImage: the overlay file (typed or chosen with Browse...), its scale in percent
// (1 to 100) and its position.
class WatermarkImagePanel : public FilterPanel {
    Q_OBJECT
public:
    explicit WatermarkImagePanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString& value) override;
    QString value() const override;
    void reset() override;

    QString path() const;
    UpDownBox* scaleBox() const { return scale_; }

    // The "Select Photo(s)" dialog; returns "" when cancelled. The default is QFileDialog's.
    std::function<QString(QWidget* owner, const QStringList& filters)> chooseFile;
    // The dialog's filter list: the photo formats an overlay may have (no PDF).
    static QStringList dialogFilters();

private:
    void browse();
    void onScaleChanged(const QString& text);

    QLineEdit* path_;
    UpDownBox* scale_;
    PositionGrid* position_;
    bool loading_ = false;
};

} // namespace vx::ui
