#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vx::ui {

// A digits-only edit box with its up and down buttons beside it. The box reports what the
// user does (edits, focus, spin clicks); the owner applies the rule and shows the result.
class NumberBox : public QWidget {
    Q_OBJECT
public:
    // boxName, upName and downName are the objectNames of the box and its two buttons;
    // maxLength 0 means no limit.
    NumberBox(const QString& boxName, const QString& upName, const QString& downName, int maxLength,
              QWidget* parent);

    QLineEdit* box() const { return box_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    // Shows a text without reporting it as an edit; the caret stays when the text is unchanged.
    void showText(const QString& text);

Q_SIGNALS:
    void edited(const QString& text);
    void focusEntered();
    void focusLeft();
    void stepped(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace vx::ui
