/*
 * A digits-only line edit with up and down arrow buttons that step its number by one within the
 * given bounds. The arrows change the text through setText, so each step is also emitted as
 * textChanged. The event filter remembers the text when the edit gains focus. If the edit is left
 * empty, the filter puts that text back, then emits left().
 */
#include "ui/filters/panels/UpDownBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx::ui {

UpDownBox::UpDownBox(const QString& objectName, int minimum, std::optional<int> maximum,
                     QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), up_(new QToolButton(this)),
      down_(new QToolButton(this)), minimum_(minimum), maximum_(maximum) {
    edit_->setObjectName(objectName);
    // Digits only; nine of them keep every value inside an int.
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit_));
    edit_->setMaxLength(9);
    edit_->installEventFilter(this);
    up_->setObjectName(objectName + QStringLiteral("Up"));
    down_->setObjectName(objectName + QStringLiteral("Down"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFixedSize(16, 11);
        // The arrows take no focus, so clicking them does not trigger the edit's focus-out
        // handling.
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_, 1);
    layout->addLayout(arrows);
    connect(edit_, &QLineEdit::textChanged, this, &UpDownBox::textChanged);
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

QString UpDownBox::text() const {
    return edit_->text();
}

void UpDownBox::setText(const QString& text) {
    edit_->setText(text);
}

void UpDownBox::stepBy(int delta) {
    // Empty text reads as 0.
    const int value = edit_->text().toInt();
    // For example, with minimum 1 and text "1", the down arrow does nothing.
    if (delta < 0 && value <= minimum_)
        return;
    if (delta > 0 && maximum_ && value >= *maximum_)
        return;
    // When there is no maximum, this cap keeps the result within nine digits, the edit's own
    // limit.
    if (delta > 0 && value >= 999999999)
        return;
    edit_->setText(QString::number(value + delta));
}

bool UpDownBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) {
            memory_ = edit_->text();
        } else if (event->type() == QEvent::FocusOut) {
            if (edit_->text().isEmpty())
                edit_->setText(memory_);
            Q_EMIT left();
        }
    }
    // The event is still passed on, so the edit handles its own focus as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace vx::ui
