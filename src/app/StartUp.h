#pragma once

#include "ui/widgets/FileDialogs.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace vx::ui {
class MainWindow;
}

namespace vx::app {

class ShutdownTimer;
class SplashWindow;

// The program's start: the splash for 2.5 s, then the main window's set-up in its fixed
// order, step 1, and the project named on the command line.
class StartUp : public QObject {
    Q_OBJECT
public:
    struct Options {
        int splashMs = 2500;
        int shutdownMs = 1000;
        ui::FileDialogs dialogs = ui::FileDialogs::standard();
    };

    // arguments: the program's arguments after its own name.
    StartUp(QStringList arguments, Options options);
    ~StartUp() override;

    void start();
    ui::MainWindow* mainWindow() const { return mainWindow_.get(); }
    SplashWindow* splash() const { return splash_.get(); }

Q_SIGNALS:
    void mainWindowShown();

private:
    void setUpMainWindow();

    QStringList arguments_;
    Options options_;
    std::unique_ptr<SplashWindow> splash_;
    std::unique_ptr<ui::MainWindow> mainWindow_;
    std::unique_ptr<ShutdownTimer> frmDummy_;
};

} // namespace vx::app
