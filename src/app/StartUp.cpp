#include "app/StartUp.h"

#include "app/AboutWindow.h"
#include "app/ShutdownTimer.h"
#include "app/SplashWindow.h"
#include "core/persist/AppFolders.h"
#include "ui/main/MainWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace vx::app {

StartUp::StartUp(QStringList arguments, Options options)
    : arguments_(std::move(arguments)), options_(std::move(options)) {}

StartUp::~StartUp() {
    frmDummy_.reset();
    mainWindow_.reset();
}

void StartUp::start() {
    splash_ = std::make_unique<SplashWindow>(options_.splashMs);
    connect(splash_.get(), &SplashWindow::elapsed, this, &StartUp::setUpMainWindow);
    splash_->show();
    QCoreApplication::processEvents();
    splash_->timer1().start();
}

void StartUp::setUpMainWindow() {
    // Folders and the layout flag first, then the window with its viewers, icons, menus and
    // toolbar, the skin, the title, the default output folder and the remembered values.
    const AppFolders folders = AppFolders::atStart();
    ui::MainWindowSetup setup;
    setup.programFolder = folders.programFolder;
    setup.settingsFolder = folders.SettingsFolder;
    setup.isVista = folders.isVista;
    setup.defaultOutputFolder = defaultOutputFolder();
    setup.dialogs = options_.dialogs;
    mainWindow_ = std::make_unique<ui::MainWindow>(std::move(setup));
    mainWindow_->applySkin();
    connect(mainWindow_.get(), &ui::MainWindow::aboutRequested, mainWindow_.get(), [this] {
        AboutWindow about(mainWindow_.get());
        about.exec();
    });
    frmDummy_ = std::make_unique<ShutdownTimer>(mainWindow_.get(), options_.shutdownMs);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow_->move(screen->availableGeometry().center() - mainWindow_->rect().center());
    mainWindow_->show();
    splash_->timer1().stop();
    splash_->close();
    Q_EMIT mainWindowShown();

    // The command line is one project path, possibly in quotation marks.
    const QString commandLine = arguments_.join(QLatin1Char(' '));
    if (!commandLine.isEmpty())
        mainWindow_->OpenCommandLineProject(commandLine);
}

} // namespace vx::app
