#include "ui/filters/panels/WatermarkImagePanel.h"

#include "core/filters/FilterValue.h"
#include "core/filters/Watermark.h"
#include "ui/filters/panels/PositionGrid.h"
#include "ui/filters/panels/UpDownBox.h"
#include "ui/widgets/PhotoDialogFilter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace vx::ui {

WatermarkImagePanel::WatermarkImagePanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent), path_(new QLineEdit(this)),
      scale_(new UpDownBox(QStringLiteral("txtWatermarkScale"), 1, 100, this)),
      position_(new PositionGrid(QStringLiteral("cmdWatermarkImage"), this)) {
    path_->setObjectName(QStringLiteral("txtWatermarkImage"));
    // ";" separates the FilterValue's fields, so no path may hold one.
    path_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), path_));
    scale_->setText(QStringLiteral("100"));
    scale_->setFieldMemory(QStringLiteral("100"));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("cmdBrowseWatermarImage"));
    browse->setToolTip(QStringLiteral("Browse for watermark image"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Watermark Image:"), this), 0, 0);
    grid->addWidget(path_, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Scale:"), this), 1, 0);
    scale_->setMaximumWidth(70);
    grid->addWidget(scale_, 1, 1, Qt::AlignLeft);
    grid->addWidget(position_, 0, 3, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    chooseFile = [](QWidget* owner, const QStringList& filters) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Select Photo(s)"), QString(),
                                            filters.join(QStringLiteral(";;")));
    };
    connect(browse, &QPushButton::clicked, this, &WatermarkImagePanel::browse);
    connect(path_, &QLineEdit::editingFinished, this, &FilterPanel::changed);
    connect(scale_, &UpDownBox::textChanged, this, &WatermarkImagePanel::onScaleChanged);
    connect(position_, &PositionGrid::anchorChosen, this, &FilterPanel::changed);
}

QStringList WatermarkImagePanel::dialogFilters() {
    // The photo dialog's list without PDF: a PDF cannot be an overlay.
    QStringList filters;
    for (QString entry : setPhotoDialogFilter()) {
        if (entry.startsWith(QLatin1String("PDF ")))
            continue;
        entry.remove(QStringLiteral(" *.pdf"));
        filters.append(entry);
    }
    return filters;
}

void WatermarkImagePanel::browse() {
    const QString chosen = chooseFile(window(), dialogFilters());
    if (chosen.isEmpty())
        return;
    if (isOverlayFile(chosen) && QFileInfo(chosen).size() > 0 && !chosen.contains(QLatin1Char(';')))
        path_->setText(chosen);
    Q_EMIT changed();
}

void WatermarkImagePanel::onScaleChanged(const QString& text) {
    if (loading_ || text.isEmpty())
        return;
    const int scale = text.toInt();
    if (scale > 100) {
        scale_->setText(QStringLiteral("100")); // comes back here and redraws
        return;
    }
    if (scale < 1) {
        scale_->setText(QStringLiteral("1"));
        return;
    }
    Q_EMIT changed();
}

QString WatermarkImagePanel::path() const {
    return path_->text();
}

void WatermarkImagePanel::load(const QString& value) {
    const QStringList f = SplitFilterValue(value);
    loading_ = true;
    path_->setText(filterField(f, 0));
    const qint64 scale = readNumberField(filterField(f, 1)).value_or(100);
    scale_->setText(QString::number(std::clamp<qint64>(scale, 1, 100)));
    scale_->setFieldMemory(scale_->text());
    position_->setAnchor(filterField(f, 2));
    loading_ = false;
}

QString WatermarkImagePanel::value() const {
    const QString scale = scale_->text().isEmpty() ? scale_->fieldMemory() : scale_->text();
    return JoinFilterValue({path_->text(), scale, position_->anchor()});
}

void WatermarkImagePanel::reset() {
    loading_ = true;
    path_->clear();
    scale_->setText(QStringLiteral("100"));
    scale_->setFieldMemory(QStringLiteral("100"));
    position_->setAnchor(QStringLiteral("LeftTop"));
    loading_ = false;
}

} // namespace vx::ui
