/*
 * Edits the date stamp filter: which date to print, its format, the text style, and the anchor on
 * a position grid. load and value use the same field order. That is source, format, font name,
 * size, bold, italic, colour, anti-alias, anchor, font position and size position, 11 fields in
 * all. The style block and the grid emit changed themselves. loading_ guards only the two lists
 * here.
 */
#include "ui/filters/panels/DateStampPanel.h"

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterValue.h"
#include "ui/filters/panels/PositionGrid.h"
#include "ui/filters/panels/StampStyle.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace vx::ui {

namespace {
// List positions: entry 3 is "Current Date", entry 1 of the format list is "mm/dd/yyyy"; both are
// the defaults.
constexpr int kCurrentDate = 3;
constexpr int kMonthDayYear = 1;
} // namespace

DateStampPanel::DateStampPanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent), use_(new QComboBox(this)), format_(new QComboBox(this)),
      style_(new StampStyle({QStringLiteral("cboDateFontType"), QStringLiteral("cboDateFontSize"),
                             QStringLiteral("cmdDateBold"), QStringLiteral("cmdDateItalic"),
                             QStringLiteral("cmdDateFontColor"), QStringLiteral("chkDateAntiAlies"),
                             QStringLiteral("Anti-Alias")},
                            this)),
      position_(new PositionGrid(QStringLiteral("cmdDate"), this)) {
    use_->setObjectName(QStringLiteral("cboDateUse"));
    format_->setObjectName(QStringLiteral("cboDateFormat"));
    loading_ = true;
    use_->addItems({QStringLiteral("Photo's Date & Time"), QStringLiteral("Photo's Date"),
                    QStringLiteral("Current Date & Time"), QStringLiteral("Current Date")});
    use_->setCurrentIndex(kCurrentDate);
    format_->addItems({QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy"),
                       QStringLiteral("dd.mm.yyyy"), QStringLiteral("mm.dd.yyyy")});
    format_->setCurrentIndex(kMonthDayYear);
    loading_ = false;

    // The source and format lists share row 0, the style block sits below them, and the position
    // grid spans three rows in the right-hand column.
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Format:"), this), 0, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(use_, 1);
    dateRow->addWidget(format_);
    grid->addLayout(dateRow, 0, 1);
    grid->addWidget(style_, 1, 0, 1, 2);
    grid->addWidget(position_, 0, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    for (QComboBox* list : {use_, format_})
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (!loading_)
                Q_EMIT changed();
        });
    connect(style_, &StampStyle::changed, this, &FilterPanel::changed);
    connect(position_, &PositionGrid::anchorChosen, this, &FilterPanel::changed);
}

void DateStampPanel::load(const QString& value) {
    const QStringList f = SplitFilterValue(value);
    // A source or format outside the range the catalogue gives it shows the list's default.
    const auto position = [&](int field, int fallback) {
        const FilterField& range = info().fields.at(field);
        const qint64 p = readNumberField(filterField(f, field)).value_or(-1);
        return p >= range.minimum && p <= range.maximum ? static_cast<int>(p) : fallback;
    };
    loading_ = true;
    use_->setCurrentIndex(position(0, kCurrentDate));
    format_->setCurrentIndex(position(1, kMonthDayYear));
    // The style block takes fields 2 to 7 and then 9 and 10; field 8, the anchor, goes to the
    // position grid.
    style_->load({filterField(f, 2), filterField(f, 3), filterField(f, 4), filterField(f, 5),
                  filterField(f, 6), filterField(f, 7), filterField(f, 9), filterField(f, 10)});
    position_->setAnchor(filterField(f, 8));
    loading_ = false;
}

QString DateStampPanel::value() const {
    const StampStyle::Fields s = style_->fields();
    // The anchor is written between the anti-alias flag and the font position, so that it lands in
    // field 8, where load reads it.
    return JoinFilterValue({QString::number(use_->currentIndex()),
                            QString::number(format_->currentIndex()), s.fontName, s.fontSize,
                            s.bold, s.italic, s.color, s.antiAlias, position_->anchor(),
                            s.fontPosition, s.sizePosition});
}

void DateStampPanel::reset() {
    loading_ = true;
    use_->setCurrentIndex(kCurrentDate);
    format_->setCurrentIndex(kMonthDayYear);
    style_->reset();
    // The grid goes back to the top-left anchor, the same time as the lists and the style return
    // to their defaults.
    position_->setAnchor(QStringLiteral("LeftTop"));
    loading_ = false;
}

} // namespace vx::ui
