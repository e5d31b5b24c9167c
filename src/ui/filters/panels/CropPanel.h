#pragma once

#include "ui/filters/panels/FilterPanel.h"

#include <array>

class QLabel;

namespace vx::ui {

class UpDownBox;

// gbCrop: left, top, width and height boxes, and the size of the photo as loaded. Left and top
// stay at 0 or above, width and height at 2 or above; an emptied box gets its text back.
class CropPanel : public FilterPanel {
    Q_OBJECT
public:
    explicit CropPanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString& value) override;
    QString value() const override;
    void reset() override;
    void setPhotoSize(int width, int height) override;

    UpDownBox* box(int i) const { return boxes_.at(i); }

private:
    enum { Left, Top, Width, Height };
    void fill(const std::array<qint64, 4>& values);
    void onTextChanged(int i, const QString& text);
    QString fieldText(int i) const;

    std::array<UpDownBox*, 4> boxes_{};
    QLabel* originalSize_;
    int photoWidth_ = 2;
    int photoHeight_ = 2;
    bool filling_ = false;
};

} // namespace vx::ui
