/*
 * Edits the crop filter's left, top, width and height in four up-down boxes laid out as two rows
 * of label-box pairs. Each value depends on the photo's size, so load waits until photoLoaded has
 * run, then fills the boxes from the value with the photo size as default width and height. Text
 * changes are announced only when the box holds a usable number. value turns empty or too small
 * boxes into what leaving the box would give.
 */
#include "ui/filters/panels/CropPanel.h"

#include "core/filters/FilterValue.h"
#include "ui/filters/panels/UpDownBox.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace vx::ui {

namespace {
constexpr qint64 kLargest = 999999999; // what nine digits hold
// Left and Top (positions 0 and 1) may go down to 0; Width and Height to 2.
int minimumOf(int i) {
    return i < 2 ? 0 : 2;
}
} // namespace

CropPanel::CropPanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent), originalSize_(new QLabel(this)) {
    originalSize_->setObjectName(QStringLiteral("lblCropOrignalSize"));
    const char* names[] = {"txtCropLeft", "txtCropTop", "txtCropWidth", "txtCropHeight"};
    const char* captions[] = {"Left:", "Top:", "Width:", "Height:"};
    const char* initial[] = {"0", "0", "2", "2"};
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        auto* box = new UpDownBox(QString::fromLatin1(names[i]), minimumOf(i), std::nullopt, this);
        box->setText(QString::fromLatin1(initial[i]));
        box->setFieldMemory(box->text());
        boxes_[i] = box;
        // Pairs go left to right and then down: Left at row 0, column 0; Top at row 0, column 2;
        // Width at row 1, column 0; Height at row 1, column 2. Each box sits one column right of
        // its label.
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i / 2, (i % 2) * 2);
        grid->addWidget(box, i / 2, (i % 2) * 2 + 1);
        connect(box, &UpDownBox::textChanged, this,
                [this, i](const QString& text) { onTextChanged(i, text); });
        // Leaving a width or height box that holds less than 2 sets it to 2, and that edit is then
        // announced as a normal change.
        if (i >= Width)
            connect(box, &UpDownBox::left, this, [box] {
                if (box->text().toLongLong() < 2)
                    box->setText(QStringLiteral("2"));
            });
    }
    grid->addWidget(originalSize_, 2, 0, 1, 4);
    grid->setRowStretch(3, 1);
}

void CropPanel::onTextChanged(int i, const QString& text) {
    if (filling_ || text.isEmpty())
        return;
    // A width or height below 2 is still being typed, so it is not announced.
    if (i >= Width && text.toLongLong() < 2)
        return;
    Q_EMIT changed();
}

void CropPanel::fill(const std::array<qint64, 4>& values) {
    filling_ = true;
    for (int i = 0; i < 4; ++i)
        boxes_[i]->setText(QString::number(std::clamp<qint64>(values[i], minimumOf(i), kLargest)));
    filling_ = false;
}

void CropPanel::photoLoaded(bool ok, int width, int height) {
    photoKnown_ = true;
    if (ok) {
        // The size is kept at 2 or more, so the default crop always passes the width and height
        // minimum, even for a smaller photo.
        photoWidth_ = std::max(width, 2);
        photoHeight_ = std::max(height, 2);
        originalSize_->setText(
            QStringLiteral("Original Image Size: %1 x %2").arg(width).arg(height));
        // A newly loaded photo resets the boxes to the whole photo, before any value held back is
        // applied.
        reset();
    }
    if (waitingValue_) {
        // exchange empties the slot before load runs, so load cannot store the same value again.
        const QString value = *std::exchange(waitingValue_, std::nullopt);
        load(value);
    }
}

void CropPanel::load(const QString& value) {
    // Until a photo has loaded, or failed to, the value is held back.
    if (!photoKnown_) {
        waitingValue_ = value;
        return;
    }
    const QStringList fields = SplitFilterValue(value);
    // Fields that are missing or unreadable fall back to the whole photo: origin 0,0 and the
    // photo's width and height.
    const std::array<qint64, 4> defaults = {0, 0, photoWidth_, photoHeight_};
    std::array<qint64, 4> values{};
    for (int i = 0; i < 4; ++i)
        values[i] = readCropField(filterField(fields, i)).value_or(defaults[i]);
    fill(values);
}

QString CropPanel::fieldText(int i) const {
    // What leaving the box would make of its text, so that OK never writes an unusable field.
    QString text = boxes_[i]->text();
    if (text.isEmpty())
        text = boxes_[i]->fieldMemory();
    if (i >= Width && text.toLongLong() < 2)
        text = QStringLiteral("2");
    return text;
}

QString CropPanel::value() const {
    return JoinFilterValue({fieldText(Left), fieldText(Top), fieldText(Width), fieldText(Height)});
}

void CropPanel::reset() {
    // The field memories follow the new texts, so an emptied box afterwards gets back this reset
    // value.
    fill({0, 0, photoWidth_, photoHeight_});
    for (UpDownBox* box : boxes_)
        box->setFieldMemory(box->text());
}

} // namespace vx::ui
