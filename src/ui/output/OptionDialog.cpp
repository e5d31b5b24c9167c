/*
 * Builds the window frame the option dialogs share and carries out its closing rules. The
 * constructor lays out the Settings box above OK and Cancel and binds edit_ to showSettings, so
 * every edit made by a subclass's controls refreshes them. accept and reject set strResponse
 * before hiding the window; reject also runs the subclass's cancelOptions through edit_. showEvent
 * clears strResponse and fills the controls each time the window is shown.
 */
#include "ui/output/OptionDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx::ui {

OptionDialog::OptionDialog(Job& job, const char* name, const QString& caption, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      edit_(job, [this] { showSettings(); }) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    // SetFixedSize holds the window at its layout's size hint, so the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    gbSettings_ = new QGroupBox(QStringLiteral("Settings"), this);
    gbSettings_->setObjectName(QStringLiteral("gbSettings"));
    column->addWidget(gbSettings_);
    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setToolTip(QStringLiteral("OK"));
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setToolTip(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    column->addLayout(buttons);
    connect(cmdOK_, &QPushButton::clicked, this, &OptionDialog::accept);
    connect(cmdCancel_, &QPushButton::clicked, this, &OptionDialog::reject);
}

void OptionDialog::accept() {
    strResponse_ = QStringLiteral("OK");
    QDialog::accept(); // hides
}

void OptionDialog::reject() {
    // Also the title bar's close button and Escape.
    strResponse_ = QStringLiteral("Cancel");
    // Runs after strResponse is set and before the window hides; edit_ marks the job modified when
    // cancelOptions returns true and then redraws the controls.
    edit_([this](JobSettings& s) { return cancelOptions(s); });
    QDialog::reject(); // hides
}

void OptionDialog::showEvent(QShowEvent* event) {
    // Cleared on each show, so strResponse reads empty while the window is open.
    strResponse_.clear();
    showSettings();
    QDialog::showEvent(event);
}

} // namespace vx::ui
