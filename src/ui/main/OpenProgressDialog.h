#pragma once

#include <QDialog>

class QProgressBar;

namespace vx::ui {

// frmOpenProgress: "Loading..." with one bar from 0 to 90 while a project loads. It has no
// close box; the loader closes it when loading ends, whether it completed or stopped.
class OpenProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit OpenProgressDialog(QWidget* owner);

    void setProgress(int value);
    int progress() const;

protected:
    void reject() override {} // Escape does not end a load half-way

private:
    QProgressBar* bar_;
};

} // namespace vx::ui
