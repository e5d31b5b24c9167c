/*
 * Builds the three-by-three anchor picker from checkable buttons and keeps at most one of them
 * pressed. Each button knows its index into kAnchors. Clicking it passes that anchor's name to
 * setAnchor, which checks the matching button and clears the rest before anchorChosen is emitted.
 */
#include "ui/filters/panels/PositionGrid.h"

#include "core/filters/FilterValue.h"

#include <QGridLayout>
#include <QToolButton>

namespace vx::ui {

namespace {
// Column-major like the anchor names: left, centre, right columns; top, centre, bottom rows.
constexpr Anchor kAnchors[] = {Anchor::LeftTop,   Anchor::LeftCenter,   Anchor::LeftBottom,
                               Anchor::CenterTop, Anchor::CenterCenter, Anchor::CenterBottom,
                               Anchor::RightTop,  Anchor::RightCenter,  Anchor::RightBottom};
// Arrows pointing where the stamp goes; the centre has no picture.
const char16_t* const kArrows[] = {u"↖", u"←", u"↙", u"↑", u"", u"↓", u"↗", u"→", u"↘"};
} // namespace

PositionGrid::PositionGrid(const QString& prefix, QWidget* parent)
    : QGroupBox(QStringLiteral("Position"), parent) {
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(prefix + anchorName(kAnchors[i]));
        button->setCheckable(true);
        button->setText(QString::fromUtf16(kArrows[i]));
        button->setToolTip(anchorName(kAnchors[i]));
        button->setFixedSize(24, 24);
        // Buttons are placed column by column. Index 5, CenterBottom, lands in row 5 % 3 = 2 and
        // column 5 / 3 = 1.
        grid->addWidget(button, i % 3, i / 3);
        buttons_.append(button);
        connect(button, &QToolButton::clicked, this, [this, i] {
            // Clicking a button that is already pressed unchecks it. setAnchor presses it again,
            // so a click never leaves the grid empty.
            setAnchor(anchorName(kAnchors[i]));
            Q_EMIT anchorChosen();
        });
    }
    // A new grid starts at the top-left anchor, the same one the text panel's reset returns to.
    setAnchor(QStringLiteral("LeftTop"));
}

QString PositionGrid::anchor() const {
    for (int i = 0; i < 9; ++i)
        if (buttons_.at(i)->isChecked())
            return anchorName(kAnchors[i]);
    // Returns empty when no button is pressed, for example after setAnchor is given a name that no
    // anchor has.
    return {};
}

void PositionGrid::setAnchor(const QString& anchor) {
    for (int i = 0; i < 9; ++i)
        buttons_.at(i)->setChecked(anchorName(kAnchors[i]) == anchor);
}

} // namespace vx::ui
