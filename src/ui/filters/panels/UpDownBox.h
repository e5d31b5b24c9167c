#pragma once

#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

namespace vx::ui {

// A number edit box with up and down buttons: digits only, at most nine of them. It remembers
// the text it held when it received the focus and gives it back when left empty. The down button
// stops at the minimum, the up button at the maximum when there is one.
class UpDownBox : public QWidget {
    Q_OBJECT
public:
    UpDownBox(const QString& objectName, int minimum, std::optional<int> maximum,
              QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    // The field memory: the text to give back when the box is left empty.
    QString fieldMemory() const { return memory_; }
    void setFieldMemory(const QString& text) { memory_ = text; }

Q_SIGNALS:
    void textChanged(const QString& text);
    // The box has lost the focus (after an empty text was given back its memory).
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepBy(int delta);

    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_;
    std::optional<int> maximum_;
    QString memory_;
};

} // namespace vx::ui
