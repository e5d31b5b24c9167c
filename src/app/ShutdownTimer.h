#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vx::ui {
class MainWindow;
}

namespace vx::app {

// frmDummy: a hidden helper window whose Timer1 (1000 ms, off until the shutdown starts)
// closes the main window from code and then ends the program.
class ShutdownTimer : public QWidget {
    Q_OBJECT
public:
    explicit ShutdownTimer(ui::MainWindow* mainWindow, int intervalMs = 1000);

    QTimer& timer1() { return timer1_; }

Q_SIGNALS:
    // Emitted just before the program is asked to quit.
    void ending();

private:
    void end();

    QPointer<ui::MainWindow> mainWindow_;
    QTimer timer1_;
};

} // namespace vx::app
