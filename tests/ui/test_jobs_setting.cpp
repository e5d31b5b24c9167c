// Process > Photos at Once: the program setting [Batch] Jobs in the data folder's settings.ini,
// chosen from the menu, shown as stored (also when written by hand), and never part of the job.
// With VELLUMIX_SCREENSHOT_DIR set (under Xvfb) the open menu is saved as a picture.

#include "UiTestSupport.h"

#include "core/persist/AppFolders.h"
#include "core/persist/JobsSetting.h"
#include "ui/main/CommandIds.h"
#include "ui/main/PhotoStep.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>

using namespace vx;
using namespace vx::ui;

class JobsSettingTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;

    QString file(const QString& name) const { return tmp.filePath(name); }
    QString stored() const { return ReadSetting(tmp.path(), "Batch", "Jobs"); }
    QMenu* jobsMenu() const { return window->findChild<QMenu*>(QStringLiteral("mnuJobs")); }
    QMenu* processMenu() const { return window->findChild<QMenu*>(QStringLiteral("mnuProcess")); }
    void writeSettings(const QByteArray& text) { test::writeBytes(file("settings.ini"), text); }

    // Opens Process and then Photos at Once the way the menu bar does, so the sub-menu reads
    // the setting as it shows.
    void openJobsMenu() {
        window->menuBar()->setActiveAction(processMenu()->menuAction());
        QTRY_VERIFY(processMenu()->isVisible());
        processMenu()->setActiveAction(jobsMenu()->menuAction());
        QTRY_VERIFY(jobsMenu()->isVisible());
    }
    void closeMenus() {
        jobsMenu()->hide();
        processMenu()->hide();
        QTRY_VERIFY(!processMenu()->isVisible());
    }
    // The visible choices as "caption" or "[caption]" when checked.
    QStringList shown() const {
        QStringList items;
        for (QAction* a : jobsMenu()->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            items << (a->isChecked() ? "[" + a->text() + "]" : a->text());
        }
        return items;
    }
    // Chooses an item with the mouse, as a user does.
    void click(const char* objectName) {
        openJobsMenu();
        QAction* action = jobsMenu()->findChild<QAction*>(QString::fromLatin1(objectName));
        QVERIFY(action);
        QTest::mouseClick(jobsMenu(), Qt::LeftButton, {},
                          jobsMenu()->actionGeometry(action).center());
        QTRY_VERIFY(!jobsMenu()->isVisible());
        closeMenus();
    }
    QString autoCaption() const {
        const int cores = processorCores();
        return cores == 1 ? QStringLiteral("&Automatic (1 core)")
                          : QStringLiteral("&Automatic (%1 cores)").arg(cores);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        scripted = {};
        window = test::makeMainWindow(scripted, tmp.path(), file("out"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void theMenuSitsUnderProcess() {
        QVERIFY(jobsMenu());
        QCOMPARE(jobsMenu()->title(), QStringLiteral("Photos at &Once"));
        QVERIFY(processMenu()->actions().contains(jobsMenu()->menuAction()));
        openJobsMenu();
        // No settings.ini at all: automatic.
        QCOMPARE(shown(), QStringList({"[" + autoCaption() + "]", "1", "2", "3", "4", "6", "8",
                                       "12", "16"}));
        closeMenus();
    }

    void choosingWritesTheProgramSettingNotTheJob() {
        window->job().ProjectModified = false;
        click("mnuJobs2");
        QCOMPARE(stored(), QStringLiteral("2"));
        QVERIFY(!window->job().ProjectModified);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro"));
        openJobsMenu();
        QCOMPARE(shown(), QStringList({autoCaption(), "1", "[2]", "3", "4", "6", "8", "12", "16"}));
        closeMenus();

        click("mnuJobs16");
        QCOMPARE(stored(), QStringLiteral("16"));

        // A project saved now carries nothing of it.
        scripted.saveAnswers.append(file("job.vlmx"));
        window->runCommand(cmdSaveAs);
        QFile project(file("job.vlmx"));
        QVERIFY(project.open(QIODevice::ReadOnly));
        const QByteArray text = project.readAll();
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.contains("Jobs") && !text.contains("[Batch]"), text.constData());

        // Automatic removes the key again; the rest of the file stays.
        click("mnuJobsAuto");
        QCOMPARE(stored(), QString());
        QCOMPARE(readJobsSetting(tmp.path()), jobsAutomatic);
        QVERIFY(!window->job().ProjectModified);
    }

    void aValueWrittenByHandShowsAsStored_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("meaning");
        QTest::addColumn<QStringList>("items");
        const QString a = autoCaption();
        QTest::newRow("listed") << QByteArray("8") << 8
                                << QStringList({a, "1", "2", "3", "4", "6", "[8]", "12", "16"});
        QTest::newRow("not listed")
            << QByteArray("5") << 5
            << QStringList({a, "1", "2", "3", "4", "[5]", "6", "8", "12", "16"});
        QTest::newRow("above the list")
            << QByteArray("40") << 40
            << QStringList({a, "1", "2", "3", "4", "6", "8", "12", "16", "[40]"});
        QTest::newRow("above the maximum")
            << QByteArray("1000") << jobsMaximum
            << QStringList({a, "1", "2", "3", "4", "6", "8", "12", "16", "[64]"});
        QTest::newRow("not a number")
            << QByteArray("abc") << jobsAutomatic
            << QStringList({"[" + a + "]", "1", "2", "3", "4", "6", "8", "12", "16"});
        QTest::newRow("zero") << QByteArray("0") << jobsAutomatic
                              << QStringList(
                                     {"[" + a + "]", "1", "2", "3", "4", "6", "8", "12", "16"});
    }
    void aValueWrittenByHandShowsAsStored() {
        QFETCH(QByteArray, value);
        QFETCH(int, meaning);
        QFETCH(QStringList, items);
        // First a choice from the menu, then the file edited by hand while the program runs.
        click("mnuJobs3");
        writeSettings("[WinVista]\r\nisVista=1\r\n[Batch]\r\nJobs=" + value + "\r\n");
        QCOMPARE(readJobsSetting(tmp.path()), meaning);
        openJobsMenu();
        QCOMPARE(shown(), items);
        closeMenus();
        // Opening the menu changes nothing in the file.
        QCOMPARE(stored(), QString::fromLatin1(value));
    }

    void theExtraItemCanBeChosenAgain() {
        writeSettings("[Batch]\r\nJobs=5\r\n");
        click("mnuJobsOther");
        QCOMPARE(stored(), QStringLiteral("5"));
        click("mnuJobs4");
        QCOMPARE(stored(), QStringLiteral("4"));
        openJobsMenu();
        QVERIFY(!jobsMenu()->findChild<QAction*>("mnuJobsOther")->isVisible());
        closeMenus();
    }

    void aFileThatCannotBeWrittenIsReported() {
        click("mnuJobs3");
        // settings.ini replaced by a folder: it can be neither read nor written.
        QVERIFY(QFile::remove(file("settings.ini")));
        QVERIFY(QDir().mkpath(file("settings.ini")));
        const auto seen = test::answerMessageBox(QMessageBox::Ok);
        click("mnuJobs8");
        QTRY_VERIFY(seen->answered);
        QCOMPARE(seen->seenObjectName, QStringLiteral("msgJobsNotSaved"));
        QCOMPARE(seen->seenTitle, QStringLiteral("VellumixPro"));
        QVERIFY2(seen->seenText.startsWith("Photos at Once could not be saved in " +
                                           file("settings.ini") + ": "),
                 qPrintable(seen->seenText));
        QVERIFY(QFileInfo(file("settings.ini")).isDir());
        QVERIFY(!window->job().ProjectModified);
        // The menu shows what is in effect: nothing readable, so automatic.
        openJobsMenu();
        QVERIFY(jobsMenu()->findChild<QAction*>("mnuJobsAuto")->isChecked());
        closeMenus();
    }

    // Under Xvfb: the main window with Process > Photos at Once open.
    void screenshotOfTheOpenMenu() {
        const QString dir = qEnvironmentVariable("VELLUMIX_SCREENSHOT_DIR");
        if (dir.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("pictures are made under Xvfb with VELLUMIX_SCREENSHOT_DIR set");
        writeSettings("[Batch]\r\nJobs=2\r\n");
        // The program's skin and a few photos, as the other pictures show the window.
        QVERIFY(QFile::copy(QStringLiteral(VELLUMIX_SOURCE_DATA_DIR "/Vista.skin"),
                            file("Vista.skin")));
        window->applySkin();
        QStringList photos;
        for (const char* name : {"harbour.png", "lighthouse.png", "dunes.png"})
            photos << test::writePng(file(QString::fromLatin1(name)), 480, 320);
        scripted.photoAnswers.append(photos);
        window->photoStep()->addPhotos();
        window->move(0, 0);
        window->resize(800, 563);
        QTest::qWait(500);
        openJobsMenu();
        QTest::qWait(300);
        const QRect area =
            (window->frameGeometry() | processMenu()->geometry() | jobsMenu()->geometry())
                .intersected(window->screen()->geometry());
        const QPixmap picture =
            window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        closeMenus();
        QDir().mkpath(dir);
        QVERIFY(picture.save(dir + QStringLiteral("/photos-at-once.png")));
    }
};

QTEST_MAIN(JobsSettingTest)
#include "test_jobs_setting.moc"
