// Process > Photos at Once: the program setting [Batch] Jobs, chosen from the menu into the user's
// settings.ini (under a temporary XDG_CONFIG_HOME), with the data folder's settings.ini as the
// default; shown as in effect (also when written by hand), and never part of the job.
// With VELLUMIX_SCREENSHOT_DIR set (under Xvfb) the open menu is saved as a picture.

#include "UiTestSupport.h"

#include "core/persist/AppFolders.h"
#include "core/persist/JobsSetting.h"
#include "ui/widgets/CommandIds.h"
#include "ui/main/PhotoStep.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using namespace vx;
using namespace vx::ui;

class JobsSettingTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;

    QString file(const QString& name) const { return tmp.filePath(name); }
    QString userFolder() const { return file("config/Vellumix"); }
    QString userFile() const { return file("config/Vellumix/settings.ini"); }
    QString dataFolder() const { return file("data"); }
    QString dataFile() const { return file("data/settings.ini"); }
    QString stored() const { return ReadSetting(userFolder(), "Batch", "Jobs"); }
    QMenu* jobsMenu() const { return window->findChild<QMenu*>(QStringLiteral("mnuJobs")); }
    QMenu* processMenu() const { return window->findChild<QMenu*>(QStringLiteral("mnuProcess")); }
    // The user's settings.ini as written by hand.
    void writeSettings(const QByteArray& text) {
        QDir().mkpath(userFolder());
        test::writeBytes(userFile(), text);
    }
    // The data folder's settings.ini: an administrator's default for every user.
    void writeDefault(const QByteArray& text) { test::writeBytes(dataFile(), text); }
    QByteArray defaultFile() const {
        QFile f(dataFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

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
    void initTestCase() {
        QVERIFY(tmp.isValid());
        // Never the real ~/.config: the window gets the folder the program itself would use.
        qputenv("XDG_CONFIG_HOME", file("config").toUtf8());
        QCOMPARE(userSettingsFolder(), userFolder());
    }
    void init() {
        QDir(file("config")).removeRecursively();
        QDir(dataFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(dataFolder()));
        scripted = {};
        MainWindowSetup setup;
        setup.programFolder = dataFolder();
        setup.settingsFolder = dataFolder();
        setup.userSettingsFolder = userSettingsFolder();
        setup.defaultOutputFolder = file("out");
        setup.dialogs = scripted.dialogs();
        window = std::make_unique<MainWindow>(std::move(setup));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        // A test that made the data folder read-only hands it back writable, to be removed.
        QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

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

        // Automatic is stored as 0, so that it beats a default in the data folder.
        click("mnuJobsAuto");
        QCOMPARE(stored(), QStringLiteral("0"));
        QCOMPARE(readJobsSetting(userFolder(), dataFolder()), jobsAutomatic);
        QVERIFY(!window->job().ProjectModified);
        // The data folder got nothing.
        QVERIFY(!QFileInfo::exists(dataFile()));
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
        QCOMPARE(readJobsSetting(userFolder(), dataFolder()), meaning);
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

    void theDataFoldersValueIsTheDefault() {
        const QByteArray shared = "[WinVista]\r\nisVista=1\r\n[Batch]\r\nJobs=4\r\n";
        writeDefault(shared);
        openJobsMenu();
        QCOMPARE(shown(), QStringList({autoCaption(), "1", "2", "3", "[4]", "6", "8", "12", "16"}));
        closeMenus();
        // The user's own file without the key changes nothing.
        writeSettings("[WinVista]\r\nisVista=0\r\n");
        openJobsMenu();
        QVERIFY(jobsMenu()->findChild<QAction*>("mnuJobs4")->isChecked());
        closeMenus();

        // A data folder the user may not write to, as an installed program's: choosing says
        // nothing and goes into the user's file; the user's Automatic beats the default of 4.
        QVERIFY(QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::ExeOwner |
                                                        QFile::ReadGroup | QFile::ExeGroup |
                                                        QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(dataFile(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        bool sawMessage = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                sawMessage = true;
                box->button(QMessageBox::Ok)->click();
            }
        });
        watch.start(10);
        click("mnuJobs8");
        QCOMPARE(stored(), QStringLiteral("8"));
        click("mnuJobsAuto");
        watch.stop();
        QVERIFY(!sawMessage);
        QCOMPARE(stored(), QStringLiteral("0"));
        openJobsMenu();
        QCOMPARE(shown(), QStringList({"[" + autoCaption() + "]", "1", "2", "3", "4", "6", "8",
                                       "12", "16"}));
        closeMenus();
        QCOMPARE(defaultFile(), shared);
        QCOMPARE(readJobsSetting(userFolder(), dataFolder()), jobsAutomatic);
        QVERIFY(QFile::setPermissions(dataFolder(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void aUserFileThatCannotBeWrittenIsReported_data() {
        QTest::addColumn<QString>("blocked"); // made a folder, or a file, in the way
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("settings.ini is a folder")
            << QStringLiteral("config/Vellumix/settings.ini") << true;
        QTest::newRow("the settings folder is a file")
            << QStringLiteral("config/Vellumix") << false;
    }
    void aUserFileThatCannotBeWrittenIsReported() {
        QFETCH(QString, blocked);
        QFETCH(bool, asFolder);
        writeDefault("[Batch]\r\nJobs=6\r\n");
        click("mnuJobs3");
        QDir(file("config")).removeRecursively();
        if (asFolder) {
            QVERIFY(QDir().mkpath(file(blocked)));
        } else {
            QVERIFY(QDir().mkpath(file("config")));
            test::writeBytes(file(blocked), "in the way");
        }
        const auto seen = test::answerMessageBox(QMessageBox::Ok);
        click("mnuJobs8");
        QTRY_VERIFY(seen->answered);
        QCOMPARE(seen->seenObjectName, QStringLiteral("msgJobsNotSaved"));
        QCOMPARE(seen->seenTitle, QStringLiteral("VellumixPro"));
        QVERIFY2(
            seen->seenText.startsWith("Photos at Once could not be saved in " + userFile() + ": "),
            qPrintable(seen->seenText));
        QCOMPARE(QFileInfo(file(blocked)).isDir(), asFolder);
        QVERIFY(!window->job().ProjectModified);
        QCOMPARE(defaultFile(), QByteArray("[Batch]\r\nJobs=6\r\n"));
        // The menu shows what is in effect: nothing readable of the user's, so the default.
        openJobsMenu();
        QVERIFY(jobsMenu()->findChild<QAction*>("mnuJobs6")->isChecked());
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
                            file("data/Vista.skin")));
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
