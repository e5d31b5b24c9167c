#pragma once

#include "ui/output/JobEdit.h"

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace vx::ui {

// The frame the three naming option windows share: a "Settings" group box above OK and
// Cancel, a fixed border, and strResponse ("OK" or "Cancel") after the window has closed.
// The window is hidden, not destroyed, when it closes; closing it from the title bar is
// Cancel. Its controls edit the job's settings, so they keep the options for the program run.
class OptionDialog : public QDialog {
    Q_OBJECT
public:
    QString strResponse() const { return strResponse_; }

    QGroupBox* settingsBox() const { return gbSettings_; }
    QPushButton* okButton() const { return cmdOK_; }
    QPushButton* cancelButton() const { return cmdCancel_; }

    // Shows the job's options in the controls.
    virtual void showSettings() = 0;

    void accept() override;
    void reject() override;

protected:
    OptionDialog(Job& job, const char* name, const QString& caption, QWidget* owner);

    // What Cancel does to the options (after strResponse is set).
    virtual bool cancelOptions(JobSettings& s) = 0;
    void showEvent(QShowEvent* event) override;

    JobEdit edit_;

private:
    QGroupBox* gbSettings_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QString strResponse_;
};

} // namespace vx::ui
