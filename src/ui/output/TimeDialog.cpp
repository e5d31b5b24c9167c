/*
 * Builds the option dialog that chooses the time the [Time] token uses, as three radio buttons,
 * each tied to one boolean field of JobSettings through a member pointer. A click passes a lambda
 * to edit_ that calls setRadioButton(s, member, true) for that field. showSettings copies the
 * three flags back into the buttons through quiet::set. cancelOptions hands the settings to
 * useCurrentTime and returns its result. Each time the dialog is shown, its frame is re-centred.
 */
#include "ui/output/TimeDialog.h"

#include "core/batch/SettingsChanges.h"
#include "ui/output/QuietSet.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vx::ui {

namespace {
using S = JobSettings;
} // namespace

TimeDialog::TimeDialog(Job& job, QWidget* owner)
    : OptionDialog(job, "frmTime", QStringLiteral("Time"), owner) {
    auto* column = new QVBoxLayout(settingsBox());
    rbPhotoTime_ = new QRadioButton(QStringLiteral("Use original photo's time"), settingsBox());
    rbPhotoTime_->setObjectName(QStringLiteral("rbPhotoTime"));
    rbCurrentTime_ = new QRadioButton(QStringLiteral("Use current time"), settingsBox());
    rbCurrentTime_->setObjectName(QStringLiteral("rbCurrentTime"));
    rbTakenTime_ =
        new QRadioButton(QStringLiteral("Use time taken (camera), else file time"), settingsBox());
    rbTakenTime_->setObjectName(QStringLiteral("rbTakenTime"));
    column->addWidget(rbPhotoTime_);
    column->addWidget(rbCurrentTime_);
    column->addWidget(rbTakenTime_);
    // Pairs each button with the JobSettings field it sets, so one connect loop serves all three.
    for (auto [rb, member] :
         {std::pair{rbPhotoTime_, &S::rbPhotoTime}, std::pair{rbCurrentTime_, &S::rbCurrentTime},
          std::pair{rbTakenTime_, &S::rbTakenTime}}) {
        // The init-capture copies the member pointer out of the structured binding, which a lambda
        // cannot name directly before C++20, and keeps it after the loop pass ends.
        connect(rb, &QRadioButton::clicked, this, [this, member = member] {
            edit_([&](S& s) { return setRadioButton(s, member, true); });
        });
    }
    // Fills the buttons from the stored settings once they exist, so the dialog opens showing the
    // current choice.
    showSettings();
}

void TimeDialog::showSettings() {
    const JobSettings& s = edit_.settings();
    quiet::set(rbPhotoTime_, s.rbPhotoTime);
    quiet::set(rbCurrentTime_, s.rbCurrentTime);
    quiet::set(rbTakenTime_, s.rbTakenTime);
}

bool TimeDialog::cancelOptions(JobSettings& s) {
    return useCurrentTime(s);
}

void TimeDialog::showEvent(QShowEvent* event) {
    // The base class runs first. The frame geometry, which includes the window decoration, is then
    // centred on the screen's available area. A null screen() leaves the position unchanged.
    OptionDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace vx::ui
