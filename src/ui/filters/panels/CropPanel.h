#pragma once

#include "ui/filters/panels/FilterPanel.h"

#include <array>
#include <optional>

class QLabel;

namespace vx::ui {

class UpDownBox;

// gbCrop: left, top, width and height boxes, and the size of the photo as loaded. Left and top
// stay at 0 or above, width and height at 2 or above; an emptied box gets its text back. A value
// loaded before the photo is shown once the photo has been loaded (its size is the default).
class CropPanel : public FilterPanel {
    Q_OBJECT
public:
    explicit CropPanel(const FilterInfo& info, QWidget* parent = nullptr);

    void load(const QString& value) override;
    QString value() const override;
    void reset() override;
    void photoLoaded(bool ok, int width, int height) override;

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
    // A value loaded before the photo: its missing fields default to the photo's size, so it is
    // filled in once that is known.
    std::optional<QString> waitingValue_;
    bool photoKnown_ = false;
};

} // namespace vx::ui
