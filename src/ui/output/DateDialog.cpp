/*
 * Builds the modal window that picks which date the job uses and how that date is formatted, on
 * the shared OptionDialog frame. Each radio button and the format list sends its user edit through
 * edit_, which runs a change rule on the job's settings, marks the job modified when the rule
 * returns true, and calls showSettings so the controls show the settings again. showSettings
 * writes all four controls through quiet::set. Cancel hands the settings to useCurrentDate.
 */
#include "ui/output/DateDialog.h"

#include "core/batch/SettingsChanges.h"
#include "ui/output/QuietSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace vx::ui {

namespace {
using S = JobSettings;
} // namespace

DateDialog::DateDialog(Job& job, QWidget* owner)
    : OptionDialog(job, "frmDate", QStringLiteral("Date"), owner) {
    auto* grid = new QGridLayout(settingsBox());
    rbPhotoDate_ = new QRadioButton(QStringLiteral("Use original photo's date"), settingsBox());
    rbPhotoDate_->setObjectName(QStringLiteral("rbPhotoDate"));
    rbCurrentDate_ = new QRadioButton(QStringLiteral("Use current date"), settingsBox());
    rbCurrentDate_->setObjectName(QStringLiteral("rbCurrentDate"));
    rbTakenDate_ =
        new QRadioButton(QStringLiteral("Use date taken (camera), else file date"), settingsBox());
    rbTakenDate_->setObjectName(QStringLiteral("rbTakenDate"));
    auto* lblFormat = new QLabel(QStringLiteral("Format:"), settingsBox());
    lblFormat->setObjectName(QStringLiteral("lblFormat"));
    cboFormat_ = new QComboBox(settingsBox());
    cboFormat_->setObjectName(QStringLiteral("cboFormat"));
    cboFormat_->addItems(listEntriesOf(&S::cboFormat));
    grid->addWidget(rbPhotoDate_, 0, 0, 1, 2);
    grid->addWidget(rbCurrentDate_, 1, 0, 1, 2);
    grid->addWidget(rbTakenDate_, 2, 0, 1, 2);
    grid->addWidget(lblFormat, 3, 0);
    grid->addWidget(cboFormat_, 3, 1);

    // member = member copies the structured binding into the lambda, because a lambda cannot
    // capture a structured binding by name before C++20.
    for (auto [rb, member] :
         {std::pair{rbPhotoDate_, &S::rbPhotoDate}, std::pair{rbCurrentDate_, &S::rbCurrentDate},
          std::pair{rbTakenDate_, &S::rbTakenDate}}) {
        connect(rb, &QRadioButton::clicked, this, [this, member = member] {
            edit_([&](S& s) { return setRadioButton(s, member, true); });
        });
    }
    // The list reports a position, not a text; setListPosition gets that position for the
    // cboFormat member.
    connect(cboFormat_, &QComboBox::currentIndexChanged, this, [this](int position) {
        edit_([&](S& s) { return setListPosition(s, &S::cboFormat, position); });
    });
    // Fills the controls once the four of them exist; showEvent in OptionDialog fills them again
    // every time the window is shown.
    showSettings();
}

void DateDialog::showSettings() {
    const JobSettings& s = edit_.settings();
    quiet::set(rbPhotoDate_, s.rbPhotoDate);
    quiet::set(rbCurrentDate_, s.rbCurrentDate);
    quiet::set(rbTakenDate_, s.rbTakenDate);
    quiet::set(cboFormat_, s.cboFormat);
}

// The bool that useCurrentDate returns goes back through edit_ in OptionDialog::reject and decides
// whether the job is marked modified.
bool DateDialog::cancelOptions(JobSettings& s) {
    return useCurrentDate(s);
}

} // namespace vx::ui
