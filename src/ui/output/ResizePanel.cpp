/*
 * Binds the Resize box to the job's settings. The preset list, the Pixels and Percents buttons,
 * the width, height and DPI boxes and the aspect check each pass user edits to edit_ through a
 * core setter. The number boxes also call the remember and restore steps when focus enters or
 * leaves them. showSettings shows all values and enables every control but the preset list only
 * while the preset is not 0.
 */
#include "ui/output/ResizePanel.h"

#include "core/batch/SettingsChanges.h"
#include "ui/document/JobDocument.h"
#include "ui/output/NumberBox.h"
#include "ui/output/QuietSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace vx::ui {

namespace {
using S = JobSettings;
} // namespace

ResizePanel::ResizePanel(JobDocument& document, QWidget* parent)
    : QGroupBox(QStringLiteral("Resize"), parent),
      edit_(document.job(), [this] { showSettings(); }) {
    setObjectName(QStringLiteral("gbResize"));
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(4);
    grid->setContentsMargins(6, 4, 6, 4); // the four boxes and the long check box fit at 800 x 563

    cboResize_ = new QComboBox(this);
    cboResize_->setObjectName(QStringLiteral("cboResize"));
    cboResize_->addItems(listEntriesOf(&S::cboResize));
    rbPixel_ = new QRadioButton(QStringLiteral("Pixels"), this);
    rbPixel_->setObjectName(QStringLiteral("rbPixel"));
    rbPercent_ = new QRadioButton(QStringLiteral("Percents"), this);
    rbPercent_->setObjectName(QStringLiteral("rbPercent"));
    // Each label joins sizeControls_, so it is disabled along with the box it names.
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        sizeControls_ << l;
        return l;
    };
    QLabel* lblWidth = label("lblWidth", "Width:");
    QLabel* lblHeight = label("lblHeight", "Height:");
    QLabel* lblDPI = label("lblDPI", "DPI:");
    // sizeBox wires the width and height boxes the same way; the DPI box is wired below with
    // setters of its own.
    txtCustomWidth_ = sizeBox("txtCustomWidth", "cmdWidthUp", "cmdWidthDown", &S::txtCustomWidth);
    txtCustomHeight_ =
        sizeBox("txtCustomHeight", "cmdHeightUp", "cmdHeightDown", &S::txtCustomHeight);
    txtDPI_ = new NumberBox(QStringLiteral("txtDPI"), QStringLiteral("cmdDPIUp"),
                            QStringLiteral("cmdDPIDown"), 0, this);
    chkAspectRatio_ = new QCheckBox(QStringLiteral("Maintain aspect ratio"), this);
    chkAspectRatio_->setObjectName(QStringLiteral("chkAspectRatio"));
    // cboResize_ is left out of this list, so the preset can always be changed back.
    sizeControls_ << rbPixel_ << rbPercent_ << txtCustomWidth_ << txtCustomHeight_ << txtDPI_
                  << chkAspectRatio_;

    // Two halves: the right half's labels start a little past the middle, as the panel grows.
    grid->addWidget(cboResize_, 0, 0, 1, 6);
    grid->addWidget(rbPixel_, 1, 0, 1, 2);
    grid->addWidget(rbPercent_, 1, 3, 1, 2);
    grid->addWidget(lblWidth, 2, 0);
    grid->addWidget(txtCustomWidth_, 2, 1);
    grid->addWidget(lblHeight, 2, 3);
    grid->addWidget(txtCustomHeight_, 2, 4);
    grid->addWidget(chkAspectRatio_, 3, 0, 1, 3);
    grid->addWidget(lblDPI, 3, 3);
    grid->addWidget(txtDPI_, 3, 4);
    // Columns 2 and 5 hold no widgets and take the spare width, one in each half.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(4, 1);

    connect(cboResize_, &QComboBox::currentIndexChanged, this,
            [this](int position) { edit_([&](S& s) { return setCboResize(s, position); }); });
    // Each button calls its own select setter instead of a bool setter. showSettings then shows
    // both stored values through quiet::set, which lifts auto-exclusion while it sets them.
    connect(rbPixel_, &QRadioButton::clicked, this,
            [this] { edit_([](S& s) { return selectRbPixel(s); }); });
    connect(rbPercent_, &QRadioButton::clicked, this,
            [this] { edit_([](S& s) { return selectRbPercent(s); }); });
    connect(chkAspectRatio_, &QCheckBox::clicked, this, [this](bool on) {
        edit_([&](S& s) { return setCheckBox(s, &S::chkAspectRatio, on); });
    });
    // edited carries the typed text, while stepped carries the arrow's delta.
    connect(txtDPI_, &NumberBox::edited, this,
            [this](const QString& text) { edit_([&](S& s) { return setTxtDPI(s, text); }); });
    connect(txtDPI_, &NumberBox::stepped, this,
            [this](int delta) { edit_([&](S& s) { return stepTxtDPI(s, delta); }); });
    // The text the box had when the focus entered it comes back when it is left empty.
    connect(txtDPI_, &NumberBox::focusEntered, this, [this] {
        edit_([](S& s) {
            rememberDPI(s);
            return false;
        });
    });
    connect(txtDPI_, &NumberBox::focusLeft, this, [this] {
        edit_([](S& s) {
            restoreDPI(s);
            return false;
        });
    });
    showSettings();
}

NumberBox* ResizePanel::sizeBox(const char* name, const char* up, const char* down,
                                QString S::*member) {
    auto* box = new NumberBox(QString::fromLatin1(name), QString::fromLatin1(up),
                              QString::fromLatin1(down), 0, this);
    connect(box, &NumberBox::edited, this, [this, member](const QString& text) {
        edit_([&](S& s) { return setText(s, member, text); });
    });
    connect(box, &NumberBox::stepped, this, [this, member](int delta) {
        edit_([&](S& s) {
            // Any member other than the width steps the height, so only these two members fit this
            // function.
            return member == &S::txtCustomWidth ? stepTxtCustomWidth(s, delta)
                                                : stepTxtCustomHeight(s, delta);
        });
    });
    // The mode's remembered size follows the box's text whenever the focus enters or leaves
    // it; a box left empty gets the remembered size back instead.
    connect(box, &NumberBox::focusEntered, this, [this, member] {
        edit_([&](S& s) {
            rememberCustomSize(s, member);
            return false;
        });
    });
    connect(box, &NumberBox::focusLeft, this, [this, member] {
        edit_([&](S& s) {
            // For example, a width of 800 is remembered when focus enters. If the box is cleared
            // and left, 800 comes back; if 1024 is typed, it becomes the remembered width.
            if ((s.*member).isEmpty())
                restoreCustomSize(s, member);
            else
                rememberCustomSize(s, member);
            return false;
        });
    });
    return box;
}

void ResizePanel::showSettings() {
    const JobSettings& s = edit_.settings();
    quiet::set(cboResize_, s.cboResize);
    quiet::set(rbPixel_, s.rbPixel);
    quiet::set(rbPercent_, s.rbPercent);
    quiet::set(chkAspectRatio_, s.chkAspectRatio);
    txtCustomWidth_->showText(s.txtCustomWidth);
    txtCustomHeight_->showText(s.txtCustomHeight);
    txtDPI_->showText(s.txtDPI);
    // Preset 0 disables the labels, the radio buttons, the number boxes and the aspect check
    // together.
    for (QWidget* w : sizeControls_)
        w->setEnabled(s.cboResize != 0);
}

} // namespace vx::ui
