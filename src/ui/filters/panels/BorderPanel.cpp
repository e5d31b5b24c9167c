/*
 * Edits a border filter as two fields: a width picked from a list, and a colour. The width list is
 * built from the catalogue's first field, so the list position and the width are the same number.
 * load clamps unknown widths to 0 and unreadable colours to 0. value writes the width and the
 * colour's number in that order.
 */
#include "ui/filters/panels/BorderPanel.h"

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterValue.h"
#include "ui/filters/panels/ColorButton.h"

#include <QComboBox>
#include <QFormLayout>

namespace vx::ui {

BorderPanel::BorderPanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent), width_(new QComboBox(this)),
      color_(new ColorButton(QStringLiteral("cmdBorderColor"), this)) {
    width_->setObjectName(QStringLiteral("cboBorderWidth"));
    loading_ = true;
    // One entry per width the catalogue offers, from 0: an entry's position is its width.
    const FilterField& width = info.fields.first();
    // An upper bound of 50 gives 51 entries, "0" through "50". The catalogue's minimum is not
    // consulted; the list always starts at 0.
    for (int i = 0; i <= width.maximum; ++i)
        width_->addItem(QString::number(i));
    width_->setCurrentIndex(0);
    loading_ = false;
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Border Width:"), width_);
    layout->addRow(QStringLiteral("Border Color:"), color_);
    connect(width_, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            Q_EMIT changed();
    });
    // Colour picks are announced directly; setColorValue does not emit, so load and reset need no
    // guard for it.
    connect(color_, &ColorButton::colorChosen, this, &FilterPanel::changed);
}

void BorderPanel::load(const QString& value) {
    const QStringList fields = SplitFilterValue(value);
    const qint64 width = readNumberField(filterField(fields, 0)).value_or(0);
    loading_ = true;
    width_->setCurrentIndex(width >= 0 && width < width_->count() ? static_cast<int>(width) : 0);
    const std::optional<RgbBytes> rgb = readColorField(filterField(fields, 1));
    // Passing a readable colour through JoinColor stores it as the button's single packed number.
    color_->setColorValue(rgb ? JoinColor(*rgb) : 0);
    loading_ = false;
}

QString BorderPanel::value() const {
    return JoinFilterValue(
        {QString::number(width_->currentIndex()), QString::number(color_->colorValue())});
}

void BorderPanel::reset() {
    loading_ = true;
    width_->setCurrentIndex(0);
    color_->setColorValue(0);
    loading_ = false;
}

} // namespace vx::ui
