#pragma once

#include <QPushButton>

#include <functional>
#include <optional>

namespace vx::ui {

// A button that shows a colour as its face and opens the colour chooser when clicked. The value
// is the stored colour: red + 256 * green + 65536 * blue. Cancelling the chooser keeps the colour.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(const QString& objectName, QWidget* parent = nullptr);

    qint64 colorValue() const { return value_; }
    // Sets the colour without announcing it.
    void setColorValue(qint64 value);

    // Asks the user for a colour; empty when cancelled. The default opens QColorDialog.
    std::function<std::optional<QColor>(QWidget* owner, const QColor& current)> chooseColor;

Q_SIGNALS:
    void colorChosen();

private:
    void choose();

    qint64 value_ = 0;
};

} // namespace vx::ui
