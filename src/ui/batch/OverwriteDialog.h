#pragma once

#include "core/batch/BatchObserver.h"

#include <QDialog>

class QLabel;

namespace vx::ui {

// frmOverwrite: asks whether an existing output file is replaced. It can only be closed by one
// of its five buttons; answer() tells which.
class OverwriteDialog : public QDialog {
    Q_OBJECT
public:
    OverwriteDialog(const QString& message, QWidget* owner);

    OverwriteAnswer answer() const { return answer_; }

protected:
    void reject() override {} // no Escape, no close box: a button must answer
    void closeEvent(QCloseEvent* event) override;

private:
    void answerWith(OverwriteAnswer answer);

    QLabel* lblMsg_;
    OverwriteAnswer answer_ = OverwriteAnswer::Abort;
    bool answered_ = false;
};

} // namespace vx::ui
