#pragma once

#include "ui/output/JobEdit.h"
#include "ui/widgets/FileDialogs.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vx::ui {

class JobDocument;
class FormatOptions;

// The Output step: the output folder, the output format with its option groups, and the four
// behaviour switches. Every control edits the job's settings through the core's change rules.
class OutputStep : public QWidget {
    Q_OBJECT
public:
    OutputStep(JobDocument& document, FileDialogs dialogs, QWidget* parent);

    // Shows the job's settings again (after New, Open, the command line).
    void showSettings();

    // cmdBrowse: the folder picker, the write test, the refusal message.
    void browse();
    // cmdCheckNames: the run's plan in a table (frmCheckNames).
    void checkNames();

Q_SIGNALS:
    // cboPhotoFormat changed: the rename preview shows the output extension.
    void formatChanged();

private:
    QWidget* buildFolder();
    QWidget* buildFormat();
    QWidget* buildSettings();

    JobEdit edit_;
    FileDialogs dialogs_;
    QCheckBox* chkOutputSourceFolder_;
    QLineEdit* txtOutputFolder_;
    QPushButton* cmdBrowse_;
    QComboBox* cboPhotoFormat_;
    FormatOptions* options_;
    QList<QCheckBox*> switches_;
    QList<bool JobSettings::*> switchMembers_;
    QComboBox* cboMetadata_;
};

} // namespace vx::ui
