/*
 * Delays the program's end: a shutdown request from the main window starts a single-shot timer.
 * When it fires, the main window is closed from code, ending is emitted, and the event loop is
 * told to quit.
 */
#include "app/ShutdownTimer.h"

#include "ui/main/MainWindow.h"

#include <QCoreApplication>

namespace vx::app {

ShutdownTimer::ShutdownTimer(ui::MainWindow* mainWindow, int intervalMs)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("frmDummy"));
    setWindowTitle(QStringLiteral("Form1"));
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(intervalMs);
    timer1_.setSingleShot(true);
    connect(&timer1_, &QTimer::timeout, this, &ShutdownTimer::end);
    // Calling start on a running timer restarts it, so a repeated request pushes the end back.
    connect(mainWindow, &ui::MainWindow::shutdownRequested, this, [this] { timer1_.start(); });
}

void ShutdownTimer::end() {
    // The QPointer turns null if the main window is already gone, and the close is then skipped.
    if (mainWindow_)
        mainWindow_->closeFromCode();
    Q_EMIT ending();
    QCoreApplication::quit();
}

} // namespace vx::app
