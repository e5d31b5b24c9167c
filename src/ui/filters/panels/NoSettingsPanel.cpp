/*
 * Shows one centred notice in place of controls. Everything else about this panel is fixed in its
 * header.
 */
#include "ui/filters/panels/NoSettingsPanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vx::ui {

NoSettingsPanel::NoSettingsPanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("There are no settings for this filter"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

} // namespace vx::ui
