#pragma once

#include "ui/output/OptionDialog.h"

class QComboBox;
class QRadioButton;

namespace vx::ui {

// frmDate: which date the [Date] token uses, and its format.
class DateDialog : public OptionDialog {
    Q_OBJECT
public:
    DateDialog(Job& job, QWidget* owner);
    void showSettings() override;

protected:
    bool cancelOptions(JobSettings& s) override;

private:
    QRadioButton* rbPhotoDate_;
    QRadioButton* rbCurrentDate_;
    QRadioButton* rbTakenDate_;
    QComboBox* cboFormat_;
};

} // namespace vx::ui
