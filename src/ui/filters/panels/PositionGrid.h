#pragma once

#include <QGroupBox>
#include <QList>

class QToolButton;

namespace vx::ui {

// The "Position" group of a stamp or overlay panel: nine buttons, three by three, of which at
// most one is pressed; the pressed one is the anchor written to the FilterValue ("" when none).
class PositionGrid : public QGroupBox {
    Q_OBJECT
public:
    // prefix names the buttons: prefix + anchor name, e.g. "cmdComment" + "LeftTop".
    explicit PositionGrid(const QString& prefix, QWidget* parent = nullptr);

    QString anchor() const;
    // Presses the button of that anchor; releases all when the text names no anchor.
    void setAnchor(const QString& anchor);

Q_SIGNALS:
    // A button was clicked (and is now the pressed one).
    void anchorChosen();

private:
    QList<QToolButton*> buttons_;
};

} // namespace vx::ui
