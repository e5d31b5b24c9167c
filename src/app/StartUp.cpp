#include "app/StartUp.h"

#include "app/AboutWindow.h"
#include "app/ShutdownTimer.h"
#include "app/SplashWindow.h"
#include "core/persist/AppFolders.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PhotoStep.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <algorithm>

namespace vx::app {

namespace {

Q_LOGGING_CATEGORY(lcStartUp, "vellumix.app.startup")

// Existing files, none of them a project.
bool arePhotoFiles(const QStringList& arguments) {
    return std::all_of(arguments.begin(), arguments.end(), [](const QString& argument) {
        return !argument.endsWith(QStringLiteral(".vlmx"), Qt::CaseInsensitive) &&
               QFileInfo(argument).isFile();
    });
}

} // namespace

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
    setup.userSettingsFolder = userSettingsFolder();
    setup.largerLayout = folders.largerLayout;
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

    qCInfo(lcStartUp) << "main window shown; data folder" << folders.SettingsFolder;

    // The command line is one project path, possibly in quotation marks, or the photos a file
    // manager hands over ("Open With"), which join the new job's list as dropped files do.
    const QString commandLine = arguments_.join(QLatin1Char(' '));
    if (commandLine.isEmpty())
        return;
    if (arePhotoFiles(arguments_))
        mainWindow_->photoStep()->dropFiles(arguments_);
    else
        mainWindow_->openCommandLineProject(commandLine);
}

} // namespace vx::app
