#include "ui/filters/panels/ColorButton.h"

#include "core/common/Color.h"

#include <QColorDialog>

namespace vx::ui {

// Shows a packed RGB number as the button's face and lets the user pick a new one through the
// dialog held in chooseColor. chooseColor can be replaced before a click, and the rest of the
// button works the same with the new one.
ColorButton::ColorButton(const QString& objectName, QWidget* parent) : QPushButton(parent) {
    setObjectName(objectName);
    setFixedSize(40, 22);
    setToolTip(QStringLiteral("Choose a colour"));
    chooseColor = [](QWidget* owner, const QColor& current) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(current, owner);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    // The button starts with colour value 0.
    setColorValue(0);
    connect(this, &QPushButton::clicked, this, &ColorButton::choose);
}

void ColorButton::setColorValue(qint64 value) {
    // Passing the value through SplitColor and JoinColor keeps only what the three colour bytes
    // can hold.
    const RgbBytes rgb = SplitColor(value);
    value_ = JoinColor(rgb);
    const QColor c(rgb.red, rgb.green, rgb.blue);
    // The selector names this button's object name, so the colour is not passed on to child
    // widgets.
    setStyleSheet(QStringLiteral("QPushButton#%1 { background-color: %2; border: 1px solid gray; }")
                      .arg(objectName(), c.name()));
}

void ColorButton::choose() {
    const RgbBytes rgb = SplitColor(value_);
    const std::optional<QColor> chosen =
        chooseColor(window(), QColor(rgb.red, rgb.green, rgb.blue));
    // A cancelled chooser leaves the colour unchanged and emits nothing.
    if (!chosen)
        return;
    // Example: a pure green pick packs to 0 + 256 * 255 + 0 = 65280.
    setColorValue(
        JoinColor({static_cast<quint8>(chosen->red()), static_cast<quint8>(chosen->green()),
                   static_cast<quint8>(chosen->blue())}));
    Q_EMIT colorChosen();
}

} // namespace vx::ui
