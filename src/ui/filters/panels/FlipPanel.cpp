/*
 * Edits the two flip switches of a filter. load and reset set both check boxes while loading_ is
 * set, so only a user's toggle emits changed(). value() writes the boxes back as two on/off
 * fields, in the order load reads them.
 */
#include "ui/filters/panels/FlipPanel.h"

#include "core/filters/FilterValue.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace vx::ui {

FlipPanel::FlipPanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent), vertical_(new QCheckBox(QStringLiteral("Flip Vertically"), this)),
      horizontal_(new QCheckBox(QStringLiteral("Flip Horizontally"), this)) {
    vertical_->setObjectName(QStringLiteral("chkFlipVertical"));
    horizontal_->setObjectName(QStringLiteral("chkFlipHorizontal"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vertical_);
    layout->addWidget(horizontal_);
    layout->addStretch(1);
    // Both boxes share one handler, because either toggle changes the picture the same way.
    for (QCheckBox* box : {vertical_, horizontal_})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!loading_)
                Q_EMIT changed();
        });
}

void FlipPanel::load(const QString& value) {
    const QStringList fields = SplitFilterValue(value);
    // The guard keeps the editor from being asked to redraw while the boxes are filled from a
    // stored value.
    loading_ = true;
    vertical_->setChecked(readOnOffField(filterField(fields, 0)));
    horizontal_->setChecked(readOnOffField(filterField(fields, 1)));
    loading_ = false;
}

QString FlipPanel::value() const {
    const auto onOff = [](const QCheckBox* b) {
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    // Vertical comes first, then horizontal. With only horizontal checked, the fields are "0" then
    // "1".
    return JoinFilterValue({onOff(vertical_), onOff(horizontal_)});
}

void FlipPanel::reset() {
    loading_ = true;
    vertical_->setChecked(false);
    horizontal_->setChecked(false);
    loading_ = false;
}

} // namespace vx::ui
