/*
 * Edits a text watermark made of a line of text, the shared StampStyle group and a PositionGrid,
 * written as ten fields. Style and position changes pass straight through as changed(). Typing
 * only starts Timer1, and onTick emits changed() once the text is unchanged between two ticks.
 * load() and value() use the same field order: text, font, size, bold, italic, colour, anti-alias,
 * anchor, then the font and size positions.
 */
#include "ui/filters/panels/TextStampPanel.h"

#include "core/filters/FilterValue.h"
#include "ui/filters/panels/PositionGrid.h"
#include "ui/filters/panels/StampStyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace vx::ui {

TextStampPanel::TextStampPanel(const FilterInfo& info, QWidget* parent)
    : FilterPanel(info, parent), text_(new QLineEdit(this)),
      style_(new StampStyle({QStringLiteral("cboCommentFont"), QStringLiteral("cboCommentFontSize"),
                             QStringLiteral("cmdCommentFontBold"),
                             QStringLiteral("cmdCommentFontItalic"),
                             QStringLiteral("cmdCommentFontColor"), QStringLiteral("chkAntiAlias"),
                             QStringLiteral("Anti-Alias")},
                            this)),
      position_(new PositionGrid(QStringLiteral("cmdComment"), this)), timer_(new QTimer(this)) {
    text_->setObjectName(QStringLiteral("txtComment"));
    // The limit is 255 characters, the same length load() cuts stored text to.
    text_->setMaxLength(255);
    // ";" separates the FilterValue's fields: it can be neither typed nor pasted.
    text_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), text_));
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(500);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Watermark Text:"), this), 0, 0);
    grid->addWidget(text_, 0, 1);
    grid->addWidget(style_, 1, 0, 1, 2);
    grid->addWidget(position_, 0, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    connect(text_, &QLineEdit::textChanged, this, [this] {
        // A timer that is already running is left alone, so a burst of keys does not keep
        // restarting it.
        if (!loading_ && !timer_->isActive())
            timer_->start();
    });
    connect(timer_, &QTimer::timeout, this, &TextStampPanel::onTick);
    connect(style_, &StampStyle::changed, this, &FilterPanel::changed);
    connect(position_, &PositionGrid::anchorChosen, this, &FilterPanel::changed);
}

void TextStampPanel::onTick() {
    // Still typing: wait for a tick at which the text has not moved.
    if (text_->text() != strOldComment_) {
        // For example, "ab" typed just after a tick is recorded at the next tick and drawn one
        // tick later. A redraw therefore comes 500 to 1000 ms after the last key.
        strOldComment_ = text_->text();
        return;
    }
    timer_->stop();
    Q_EMIT changed();
}

void TextStampPanel::load(const QString& value) {
    const QStringList f = SplitFilterValue(value);
    loading_ = true;
    QString text = filterField(f, 0);
    // setText bypasses the validator, so any stored ";" is removed here to stop the text from
    // splitting the fields again.
    text.remove(QLatin1Char(';'));
    text_->setText(text.left(255));
    // Set to the loaded text so that a running timer's next tick sees no change and does not
    // redraw.
    strOldComment_ = text_->text();
    style_->load({filterField(f, 1), filterField(f, 2), filterField(f, 3), filterField(f, 4),
                  filterField(f, 5), filterField(f, 6), filterField(f, 8), filterField(f, 9)});
    position_->setAnchor(filterField(f, 7));
    loading_ = false;
}

QString TextStampPanel::value() const {
    const StampStyle::Fields s = style_->fields();
    return JoinFilterValue({text_->text(), s.fontName, s.fontSize, s.bold, s.italic, s.color,
                            s.antiAlias, position_->anchor(), s.fontPosition, s.sizePosition});
}

void TextStampPanel::reset() {
    loading_ = true;
    // Stopped first, so that no tick left running from typing can emit changed() after the reset.
    timer_->stop();
    text_->clear();
    strOldComment_.clear();
    style_->reset();
    position_->setAnchor(QStringLiteral("LeftTop"));
    loading_ = false;
}

} // namespace vx::ui
