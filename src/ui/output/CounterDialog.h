#pragma once

#include "ui/output/OptionDialog.h"

class QRadioButton;

namespace vx::ui {

class NumberBox;

// frmCounter: the digits and the start value of the [Counter] token.
class CounterDialog : public OptionDialog {
    Q_OBJECT
public:
    CounterDialog(Job& job, QWidget* owner);
    void showSettings() override;

protected:
    bool cancelOptions(JobSettings& s) override;

private:
    // The box's text when the focus entered it goes to `remembered`; a box left empty gets it
    // back by its own rule.
    void restoresWhenEmptied(NumberBox* box, QString& remembered, QString JobSettings::*member,
                             bool (*set)(JobSettings&, const QString&));

    QList<QRadioButton*> digits_;
    NumberBox* txtSpecify_;
    NumberBox* txtCounterStart_;
    // The texts the boxes had when the focus entered them: a box left empty gets them back.
    QString strSpecifyValue_;
    QString strCounterStartValue_;
};

} // namespace vx::ui
