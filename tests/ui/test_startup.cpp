// The program's start (splash, set-up, the command-line project) and its end through the
// shutdown timer.

#include "UiTestSupport.h"

#include "app/ShutdownTimer.h"
#include "app/SplashWindow.h"
#include "app/StartUp.h"
#include "core/persist/ProjectFile.h"
#include "ui/widgets/CommandIds.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vx;
using namespace vx::ui;

// Starts the program through StartUp with short splash and shutdown times and checks what it shows
// and loads.
class StartUpTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    bool splashWasShown = false;

    // The spy is created before start(), so a mainWindowShown emitted during start is still
    // caught; the wait result is not checked here, since each test checks the window itself.
    std::unique_ptr<app::StartUp> startWith(const QStringList& arguments) {
        app::StartUp::Options options;
        options.splashMs = 20;
        options.shutdownMs = 20;
        auto startUp = std::make_unique<app::StartUp>(arguments, options);
        QSignalSpy shown(startUp.get(), &app::StartUp::mainWindowShown);
        startUp->start();
        // The splash shows first, then the main window replaces it.
        splashWasShown = startUp->splash()->isVisible() && !startUp->mainWindow();
        shown.wait(5000);
        return startUp;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        // The data folder points into tmp for the whole run, and the first test checks that it
        // gets created.
        qputenv("VELLUMIX_DATA_DIR", tmp.filePath(QStringLiteral("data")).toUtf8());
    }

    // With no arguments: an untitled, unmodified job on step 1, the default pixel width of 640 and
    // an output folder already filled in.
    void startsOnStepOneAfterTheSplash() {
        auto startUp = startWith({});
        MainWindow* window = startUp->mainWindow();
        QVERIFY(splashWasShown);
        QVERIFY(window && window->isVisible());
        QVERIFY(!startUp->splash()->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro"));
        QCOMPARE(window->currentStep(), 1);
        QVERIFY(!window->job().isNamedProject());
        QVERIFY(!window->job().ProjectModified);
        QCOMPARE(window->job().settings.strPixelWidth, QStringLiteral("640"));
        QVERIFY(!window->job().settings.txtOutputFolder.isEmpty());
        QVERIFY(QFileInfo(tmp.filePath(QStringLiteral("data"))).isDir()); // the data folder is made
    }

    void opensTheProjectNamedOnTheCommandLine() {
        Job saved;
        saved.photos.append(
            PhotoItem::fromPath(test::writePng(tmp.filePath(QStringLiteral("p.png")), 8, 8)));
        const QString project = tmp.filePath(QStringLiteral("trip.vlmx"));
        QVERIFY(SaveProject(saved, project));

        // The project path is passed wrapped in double quotes, and the title and ProjectPath show
        // it was still found.
        auto startUp = startWith({QStringLiteral("\"%1\"").arg(project)});
        MainWindow* window = startUp->mainWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro - trip.vlmx"));
        QCOMPARE(window->job().photos.size(), 1);
        QCOMPARE(window->job().ProjectPath, project);
    }

    void photosOnTheCommandLineStartANewJobWithThem() {
        // What a file manager's "Open With" hands over.
        const QString a = test::writePng(tmp.filePath(QStringLiteral("a.png")), 8, 8);
        // A name with a space comes in as a single argument, unquoted.
        const QString b = test::writePng(tmp.filePath(QStringLiteral("b b.png")), 8, 8);
        auto startUp = startWith({a, b});
        QCOMPARE(startUp->mainWindow()->windowTitle(), QStringLiteral("Vellumix Pro"));
        QCOMPARE(startUp->mainWindow()->job().photos.size(), 2);
        QCOMPARE(startUp->mainWindow()->job().photos.at(1).Path, b);
    }

    // A missing file, a folder and a file that is not an image each start an empty, untitled job.
    void ignoresAnythingElse() {
        QFile notes(tmp.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("not a photo") > 0);
        notes.close();
        for (const QStringList& arguments :
             {QStringList{tmp.filePath(QStringLiteral("missing.png"))}, QStringList{tmp.path()},
              QStringList{tmp.filePath(QStringLiteral("notes.txt"))}}) {
            auto startUp = startWith(arguments);
            QCOMPARE(startUp->mainWindow()->windowTitle(), QStringLiteral("Vellumix Pro"));
            QCOMPARE(startUp->mainWindow()->job().photos.size(), 0);
        }
    }

    // The hidden ShutdownTimer is found among the top-level widgets; closing the main window is
    // refused at first, and the window goes away only after the timer's ending signal.
    void closeBoxEndsTheProgramThroughTheShutdownTimer() {
        auto startUp = startWith({});
        MainWindow* window = startUp->mainWindow();
        app::ShutdownTimer* frmDummy = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<app::ShutdownTimer*>(w))
                frmDummy = d;
        QVERIFY(frmDummy);
        QVERIFY(!frmDummy->isVisible());
        QCOMPARE(frmDummy->windowTitle(), QStringLiteral("Form1"));
        QSignalSpy ending(frmDummy, &app::ShutdownTimer::ending);

        window->close(); // the close box: refused now, closed by the timer
        QVERIFY(window->isVisible());
        QVERIFY(ending.wait(5000));
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(StartUpTest)
#include "test_startup.moc"
