/*
 * A fixed 320 by 60 application-modal window holding one progress bar without text. The loader
 * shows it, feeds setProgress from its progress hook and closes it once the job has been replaced;
 * progress() reads the bar back.
 */
#include "ui/main/OpenProgressDialog.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace vx::ui {

OpenProgressDialog::OpenProgressDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmOpenProgress"));
    setWindowTitle(QStringLiteral("Loading..."));
    setWindowModality(Qt::ApplicationModal);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 90);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    // The 16-pixel margins inside the fixed size leave the bar 288 by 28 pixels.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(bar_);
    setFixedSize(320, 60);
}

void OpenProgressDialog::setProgress(int value) {
    bar_->setValue(value);
}

int OpenProgressDialog::progress() const {
    return bar_->value();
}

} // namespace vx::ui
