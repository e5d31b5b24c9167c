/*
 * Groups the font, size, bold, italic, colour and smoothing controls shared by the stamp panels,
 * and converts them to and from the stamp fields of a FilterValue. The owning panel passes in its
 * own object names, calls load() or reset() to set the controls, and reads fields() to build its
 * value. Every control routes its change signal through emitChanged. Changes made while loading_
 * is set therefore stay silent, and only user edits reach changed().
 */
#include "ui/filters/panels/StampStyle.h"

#include "core/filters/FilterValue.h"
#include "core/filters/FontLists.h"
#include "ui/filters/panels/ColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace vx::ui {

namespace {
// Bold and italic are stored as the words True and False. Anti-alias is different: it is written
// as 1 or 0.
QString trueFalse(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

StampStyle::StampStyle(const Names& names, QWidget* parent)
    : QWidget(parent), font_(new QComboBox(this)), size_(new QComboBox(this)),
      bold_(new QToolButton(this)), italic_(new QToolButton(this)),
      color_(new ColorButton(names.color, this)),
      antiAlias_(new QCheckBox(names.antiAliasCaption, this)) {
    font_->setObjectName(names.font);
    size_->setObjectName(names.size);
    bold_->setObjectName(names.bold);
    italic_->setObjectName(names.italic);
    antiAlias_->setObjectName(names.antiAlias);

    loading_ = true;
    QStringList fonts = fontNameList();
    // An empty list still gets one entry, so the font box always has a current item and arial_
    // points at something.
    if (fonts.isEmpty())
        fonts.append(QStringLiteral("Arial"));
    font_->addItems(fonts);
    // Stored so that load() and reset() can return to this entry without searching the list again.
    arial_ = arialPosition(fonts);
    font_->setCurrentIndex(arial_);
    size_->addItems(fontSizeList());
    size_->setCurrentIndex(kDefaultFontSizePosition);
    loading_ = false;

    QFont boldFace = bold_->font();
    boldFace.setBold(true);
    bold_->setFont(boldFace);
    bold_->setText(QStringLiteral("B"));
    bold_->setToolTip(QStringLiteral("Bold"));
    QFont italicFace = italic_->font();
    italicFace.setItalic(true);
    italic_->setFont(italicFace);
    italic_->setText(QStringLiteral("I"));
    italic_->setToolTip(QStringLiteral("Italic"));
    // Toggling either button redraws the stamp. The bold and italic faces set above only decorate
    // the buttons themselves.
    for (QToolButton* b : {bold_, italic_}) {
        b->setCheckable(true);
        b->setFixedSize(24, 22);
        connect(b, &QToolButton::toggled, this, &StampStyle::emitChanged);
    }

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Font:"), this), 0, 0);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(font_, 1);
    fontRow->addWidget(size_);
    grid->addLayout(fontRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Style:"), this), 1, 0);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(bold_);
    styleRow->addWidget(italic_);
    styleRow->addWidget(color_);
    styleRow->addSpacing(12);
    styleRow->addWidget(antiAlias_);
    styleRow->addStretch(1);
    grid->addLayout(styleRow, 1, 1);

    connect(font_, &QComboBox::currentIndexChanged, this, &StampStyle::emitChanged);
    connect(size_, &QComboBox::currentIndexChanged, this, &StampStyle::emitChanged);
    connect(antiAlias_, &QCheckBox::toggled, this, &StampStyle::emitChanged);
    connect(color_, &ColorButton::colorChosen, this, &StampStyle::emitChanged);
}

void StampStyle::emitChanged() {
    if (!loading_)
        Q_EMIT changed();
}

StampStyle::Fields StampStyle::fields() const {
    // Both the names and the list positions are written out. load() can then match by name first
    // and still fall back to the position on a machine whose list differs.
    return {font_->currentText(),
            size_->currentText(),
            trueFalse(bold_->isChecked()),
            trueFalse(italic_->isChecked()),
            QString::number(color_->colorValue()),
            antiAlias_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
            QString::number(font_->currentIndex()),
            QString::number(size_->currentIndex())};
}

void StampStyle::load(const Fields& f) {
    // The font is drawn by its name, so the name chooses the entry; the stored position only
    // helps when the name is not in this machine's list.
    const auto choose = [](QComboBox* list, const QString& text, const QString& position,
                           int fallback) {
        // The match is exact and case-sensitive, so "arial" does not select "Arial".
        int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) {
            const qint64 p = readNumberField(position).value_or(-1);
            // For example, if font "Verdana" is missing, the stored position is "3" and 20 fonts
            // are listed, the index is 3. A position of "25", or one that cannot be read, gives
            // the fallback instead.
            index = p >= 0 && p < list->count() ? static_cast<int>(p) : fallback;
        }
        list->setCurrentIndex(index);
    };
    loading_ = true;
    choose(font_, f.fontName, f.fontPosition, arial_);
    choose(size_, f.fontSize, f.sizePosition, kDefaultFontSizePosition);
    bold_->setChecked(readBooleanField(f.bold).value_or(false));
    italic_->setChecked(readBooleanField(f.italic).value_or(false));
    const std::optional<RgbBytes> rgb = readColorField(f.color);
    // A colour that cannot be read becomes 0, the same value reset() gives.
    color_->setColorValue(rgb ? JoinColor(*rgb) : 0);
    antiAlias_->setChecked(readOnOffField(f.antiAlias));
    loading_ = false;
}

// Sets the defaults without emitting changed(). The caller decides whether to redraw.
void StampStyle::reset() {
    loading_ = true;
    font_->setCurrentIndex(arial_);
    size_->setCurrentIndex(kDefaultFontSizePosition);
    bold_->setChecked(false);
    italic_->setChecked(false);
    color_->setColorValue(0);
    antiAlias_->setChecked(false);
    loading_ = false;
}

} // namespace vx::ui
