#pragma once

#include "ui/filters/panels/FilterPanel.h"

class QLineEdit;
class QTimer;

namespace vx::ui {

class PositionGrid;
class StampStyle;

// gbComment (Watermark Text): the text, its style and its position. The text is drawn once it
// has stayed the same for one tick of Timer1 (500 ms), so typing does not redraw every key.
class TextStampPanel : public FilterPanel {
    Q_OBJECT
public:
    explicit TextStampPanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString& value) override;
    QString value() const override;
    void reset() override;

    QTimer* timer() const { return timer_; }

private:
    void onTick();

    QLineEdit* text_;
    StampStyle* style_;
    PositionGrid* position_;
    QTimer* timer_;
    QString strOldComment_;
    bool loading_ = false;
};

} // namespace vx::ui
