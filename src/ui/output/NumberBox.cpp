/*
 * Builds a digits-only line edit with two small arrow buttons stacked at its right, and turns what
 * happens there into the box's own signals: user text edits become edited, button clicks become
 * stepped(+1) or stepped(-1), and focus changes of the line edit, caught by an event filter,
 * become focusEntered and focusLeft. showText writes a text only when it differs from the shown
 * one.
 */
#include "ui/output/NumberBox.h"

#include "ui/output/CharacterFilter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx::ui {

NumberBox::NumberBox(const QString& boxName, const QString& upName, const QString& downName,
                     int maxLength, QWidget* parent)
    : QWidget(parent) {
    setObjectName(boxName + QStringLiteral("Box"));
    box_ = new QLineEdit(this);
    box_->setObjectName(boxName);
    box_->setValidator(CharacterFilter::digits(box_));
    if (maxLength > 0)
        box_->setMaxLength(maxLength);
    box_->setFixedWidth(42);
    box_->installEventFilter(this);

    auto spin = [this](const QString& name, Qt::ArrowType arrow) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(arrow);
        b->setFixedSize(16, 11);
        // Holding a button down repeats its clicked signal, so stepped is emitted once per repeat.
        b->setAutoRepeat(true);
        // The buttons never take focus, so a spin click leaves the focus in the line edit and
        // emits no focusLeft.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    up_ = spin(upName, Qt::UpArrow);
    down_ = spin(downName, Qt::DownArrow);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(up_);
    buttons->addWidget(down_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(box_);
    row->addLayout(buttons);

    // textEdited fires only for user edits, not for setText, so showText never comes back as
    // edited.
    connect(box_, &QLineEdit::textEdited, this, &NumberBox::edited);
    connect(up_, &QToolButton::clicked, this, [this] { Q_EMIT stepped(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Q_EMIT stepped(-1); });
}

void NumberBox::showText(const QString& text) {
    // Skipping an identical text keeps the caret where it is.
    if (box_->text() != text)
        box_->setText(text);
}

bool NumberBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        if (event->type() == QEvent::FocusIn)
            Q_EMIT focusEntered();
        else if (event->type() == QEvent::FocusOut)
            Q_EMIT focusLeft();
    }
    // The event is passed on and never consumed, so the line edit still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

} // namespace vx::ui
