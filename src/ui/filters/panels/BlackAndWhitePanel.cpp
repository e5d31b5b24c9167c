/*
 * Edits the black-and-white filter through a single list of modes, with an empty first entry as
 * the default. loading_ stops the list's own index signal from announcing changes during load and
 * reset.
 */
#include "ui/filters/panels/BlackAndWhitePanel.h"

#include "core/filters/FilterValue.h"

#include <QComboBox>
#include <QFormLayout>

namespace vx::ui {

BlackAndWhitePanel::BlackAndWhitePanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent), mode_(new QComboBox(this)) {
    mode_->setObjectName(QStringLiteral("cboBlackAndWhiteMode"));
    loading_ = true;
    mode_->addItems({QString(), QStringLiteral("Nearest"), QStringLiteral("Ordered Dither"),
                     QStringLiteral("Burke")});
    mode_->setCurrentIndex(0);
    loading_ = false;
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Mode:"), mode_);
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            Q_EMIT changed();
    });
}

void BlackAndWhitePanel::load(const QString& value) {
    // The first field is read as a number; a missing or unreadable field counts as 0.
    const qint64 mode = readNumberField(filterField(SplitFilterValue(value), 0)).value_or(0);
    loading_ = true;
    // A position outside the list, for example 7 in a four-entry list, falls back to entry 0.
    mode_->setCurrentIndex(mode >= 0 && mode < mode_->count() ? static_cast<int>(mode) : 0);
    loading_ = false;
}

QString BlackAndWhitePanel::value() const {
    return QString::number(mode_->currentIndex());
}

void BlackAndWhitePanel::reset() {
    loading_ = true;
    mode_->setCurrentIndex(0);
    loading_ = false;
}

} // namespace vx::ui
