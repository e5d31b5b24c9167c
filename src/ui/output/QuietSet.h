#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace vx::ui::quiet {

// Showing a setting in its control without the control reporting it as a change.

// A radio button shows its own value even when a project file cleared both of a pair.
inline void set(QAbstractButton* b, bool on) {
    const QSignalBlocker block(b);
    const bool exclusive = b->autoExclusive();
    b->setAutoExclusive(false);
    b->setChecked(on);
    b->setAutoExclusive(exclusive);
}

inline void set(QComboBox* c, int position) {
    const QSignalBlocker block(c);
    c->setCurrentIndex(position);
}

inline void set(QSlider* s, int value) {
    const QSignalBlocker block(s);
    s->setValue(value);
}

inline void set(QLineEdit* e, const QString& text) {
    if (e->text() != text)
        e->setText(text);
}

inline void set(QLabel* l, const QString& text) {
    l->setText(text);
}

} // namespace vx::ui::quiet
