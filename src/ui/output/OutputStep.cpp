/*
 * Builds the Output step as three stacked group boxes (folder, format and settings) and binds each
 * control to the job's settings. A user action hands edit_ a lambda that applies one core setter
 * to JobSettings and returns that setter's result. showSettings works the other way: it copies the
 * settings into the controls through quiet::set, so the shown values do not come back as edits.
 * Check names opens PlanDialog on the job. Browse runs the folder picker and a write test before
 * the folder is stored.
 */
#include "ui/output/OutputStep.h"

#include "core/batch/OutputMetadata.h"
#include "core/batch/SettingsChanges.h"
#include "ui/document/JobDocument.h"
#include "ui/output/FolderWriteTest.h"
#include "ui/output/FormatOptions.h"
#include "ui/output/PlanDialog.h"
#include "ui/output/QuietSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace vx::ui {

namespace {
using S = JobSettings;
} // namespace

// edit_ is built before dialogs_, in the order the class declares them. The callback edit_
// receives calls showSettings, which reads every control pointer that the build functions set.
OutputStep::OutputStep(JobDocument& document, FileDialogs dialogs, QWidget* parent)
    : QWidget(parent), edit_(document.job(), [this] { showSettings(); }),
      dialogs_(std::move(dialogs)) {
    setObjectName(QStringLiteral("pnlOutput"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Only the settings box gets stretch 1, so it takes any extra height while the folder and
    // format boxes keep their natural size.
    column->addWidget(buildFolder());
    column->addWidget(buildFormat());
    column->addWidget(buildSettings(), 1);
    // This call runs after all three builds because it dereferences each control pointer, options_
    // included.
    showSettings();
}

QWidget* OutputStep::buildFolder() {
    auto* box = new QGroupBox(QStringLiteral("Folder"), this);
    box->setObjectName(QStringLiteral("gbFolder"));
    auto* grid = new QGridLayout(box);
    chkOutputSourceFolder_ =
        new QCheckBox(QStringLiteral("Use source photo's folder for output"), box);
    chkOutputSourceFolder_->setObjectName(QStringLiteral("chkOutputSourceFolder"));
    auto* lblOutput = new QLabel(QStringLiteral("Output Folder:"), box);
    lblOutput->setObjectName(QStringLiteral("lblOutput"));
    txtOutputFolder_ = new QLineEdit(box);
    txtOutputFolder_->setObjectName(QStringLiteral("txtOutputFolder"));
    txtOutputFolder_->setEnabled(false); // it shows the folder; Browse chooses it
    cmdBrowse_ = new QPushButton(QStringLiteral("Browse..."), box);
    cmdBrowse_->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse_->setToolTip(QStringLiteral("Browse Folder"));
    grid->addWidget(chkOutputSourceFolder_, 0, 0, 1, 3);
    grid->addWidget(lblOutput, 1, 0);
    grid->addWidget(txtOutputFolder_, 1, 1);
    grid->addWidget(cmdBrowse_, 1, 2);
    grid->setColumnStretch(1, 1);

    // clicked is emitted for user clicks only, so quiet::set in showSettings never reaches this
    // handler.
    connect(chkOutputSourceFolder_, &QCheckBox::clicked, this, [this](bool on) {
        edit_([&](S& s) { return setCheckBox(s, &S::chkOutputSourceFolder, on); });
    });
    connect(cmdBrowse_, &QPushButton::clicked, this, &OutputStep::browse);
    return box;
}

QWidget* OutputStep::buildFormat() {
    auto* box = new QGroupBox(QStringLiteral("Format"), this);
    box->setObjectName(QStringLiteral("gbFormat"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 6, 6, 6);
    auto* lblPhotoFormat = new QLabel(QStringLiteral("Output Format:"), box);
    lblPhotoFormat->setObjectName(QStringLiteral("lblPhotoFormat"));
    cboPhotoFormat_ = new QComboBox(box);
    cboPhotoFormat_->setObjectName(QStringLiteral("cboPhotoFormat"));
    // The entries come from the settings' own list for this member, so a row's position is the
    // value stored in cboPhotoFormat.
    cboPhotoFormat_->addItems(listEntriesOf(&S::cboPhotoFormat));
    // The options get a JobEdit of their own on the same job. Its callback is this step's
    // showSettings, which in turn refreshes options_.
    options_ = new FormatOptions(JobEdit(edit_.job(), [this] { showSettings(); }), box);
    // The list grows with the step and keeps a margin on its right, as the folder box does.
    grid->addWidget(lblPhotoFormat, 0, 0);
    grid->addWidget(cboPhotoFormat_, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->addItem(new QSpacerItem(160, 1, QSizePolicy::Fixed), 0, 2);
    grid->addWidget(options_, 1, 0, 1, 3);

    // quiet::set blocks this signal while settings are shown, so only user choices arrive here.
    connect(cboPhotoFormat_, &QComboBox::currentIndexChanged, this, [this](int position) {
        edit_([&](S& s) { return setListPosition(s, &S::cboPhotoFormat, position); });
        // The signal is emitted after the edit, so a listener that reads the settings already sees
        // the new format.
        Q_EMIT formatChanged();
    });
    return box;
}

QWidget* OutputStep::buildSettings() {
    auto* box = new QGroupBox(QStringLiteral("Settings"), this);
    box->setObjectName(QStringLiteral("fraSettings"));
    auto* column = new QVBoxLayout(box);
    // Five switches and the button's line fill the box at the window's smallest size.
    column->setSpacing(2);
    // Each row ties a check box's object name and caption to the bool member it edits, so one loop
    // builds and connects them all.
    const struct {
        const char* name;
        const char* caption;
        bool S::*member;
    } rows[] = {
        {"chkOpenFolder", "Open output folder after processing", &S::chkOpenFolder},
        {"chkOverwrite", "Prompt to replace existing files", &S::chkOverwrite},
        {"chkAttributes", "Set output photo's date and attributes same as source",
         &S::chkAttributes},
        {"chkNotify", "Play notify sound upon completion", &S::chkNotify},
        {"chkKeepFolders", "Keep subfolders", &S::chkKeepFolders},
    };
    for (const auto& row : rows) {
        auto* chk = new QCheckBox(QString::fromLatin1(row.caption), box);
        chk->setObjectName(QString::fromLatin1(row.name));
        column->addWidget(chk);
        // switches_ and switchMembers_ stay parallel: entry i of each belongs to the same row, and
        // showSettings pairs them by index.
        switches_ << chk;
        switchMembers_ << row.member;
        // member is captured by value for each row, so each box still edits its own setting after
        // the loop ends.
        connect(chk, &QCheckBox::clicked, this, [this, member = row.member](bool on) {
            edit_([&](S& s) { return setCheckBox(s, member, on); });
        });
    }
    column->addStretch();
    // The names the run would write, with what would go wrong, before Process.
    auto* cmdCheckNames = new QPushButton(QStringLiteral("Check names"), box);
    cmdCheckNames->setObjectName(QStringLiteral("cmdCheckNames"));
    cmdCheckNames->setToolTip(QStringLiteral("List the files the run would write"));
    // What EXIF, XMP, IPTC and profile the outputs carry, on the button's line: the step has
    // no height to spare at its smallest.
    auto* lblMetadata = new QLabel(QStringLiteral("Metadata"), box);
    lblMetadata->setObjectName(QStringLiteral("lblMetadata"));
    cboMetadata_ = new QComboBox(box);
    cboMetadata_->setObjectName(QStringLiteral("cboMetadata"));
    cboMetadata_->addItems(listEntriesOf(&S::cboMetadata));
    lblMetadata->setBuddy(cboMetadata_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdCheckNames);
    bottom->addStretch();
    bottom->addWidget(lblMetadata);
    bottom->addWidget(cboMetadata_);
    column->addLayout(bottom);
    // activated, not currentIndexChanged: picking the entry the list already shows (the one
    // chkAttributes stands for while no choice is made) makes it the project's choice too.
    connect(cboMetadata_, &QComboBox::activated, this, [this](int position) {
        edit_([&](S& s) { return setListPosition(s, &S::cboMetadata, position); });
    });
    connect(cmdCheckNames, &QPushButton::clicked, this, &OutputStep::checkNames);
    return box;
}

void OutputStep::checkNames() {
    // The modal dialog lives on the stack. When exec returns it is destroyed, and its destructor
    // stops and joins the planning thread.
    PlanDialog dialog(edit_.job(), window());
    dialog.exec();
}

void OutputStep::showSettings() {
    const JobSettings& s = edit_.settings();
    quiet::set(chkOutputSourceFolder_, s.chkOutputSourceFolder);
    quiet::set(txtOutputFolder_, QDir::toNativeSeparators(s.txtOutputFolder));
    // Browse is disabled while the source photo's folder option is set.
    cmdBrowse_->setEnabled(!s.chkOutputSourceFolder);
    quiet::set(cboPhotoFormat_, s.cboPhotoFormat);
    // Each switch's bool is read through its member pointer; for example, switches_[1] is paired
    // with &S::chkOverwrite.
    for (int i = 0; i < switches_.size(); ++i)
        quiet::set(switches_[i], s.*switchMembers_[i]);
    // The shown position is derived from the settings by shownMetadataPosition, not read from a
    // single member.
    quiet::set(cboMetadata_, shownMetadataPosition(s));
    options_->showSettings();
}

void OutputStep::browse() {
    // The project is marked modified before the picker opens, so it stays marked when the pick is
    // cancelled or refused.
    edit_.job().ProjectModified = true;
    const QString chosen = dialogs_.chooseFolder(window(), QStringLiteral("Select folder"));
    // A cancelled picker or a refused folder keeps the folder the user had chosen before.
    if (chosen.isEmpty())
        return;
    // The folder is tested and stored with native separators, the same form the text box shows.
    const QString folder = QDir::toNativeSeparators(chosen);
    if (HasWritePermission(folder)) {
        edit_([&](S& s) { return setText(s, &S::txtOutputFolder, folder); });
        return;
    }
    // The message is modal, parented to the window, and gives the refused path after a blank line.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Select output folder"),
                    QStringLiteral("You do not have write permission to that folder, please "
                                   "select another\r\nand try again.\r\n\r\nPath: ") +
                        folder,
                    QMessageBox::Ok, window());
    box.setObjectName(QStringLiteral("msgFolderRefused"));
    box.exec();
}

} // namespace vx::ui
