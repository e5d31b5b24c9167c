#pragma once

#include "ui/output/OptionDialog.h"

class QRadioButton;

namespace vx::ui {

// frmTime: which time the [Time] token uses. It opens centred on the screen.
class TimeDialog : public OptionDialog {
    Q_OBJECT
public:
    TimeDialog(Job& job, QWidget* owner);
    void showSettings() override;

protected:
    bool cancelOptions(JobSettings& s) override;
    void showEvent(QShowEvent* event) override;

private:
    QRadioButton* rbPhotoTime_;
    QRadioButton* rbCurrentTime_;
    QRadioButton* rbTakenTime_;
};

} // namespace vx::ui
