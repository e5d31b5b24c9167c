// Folder trees: "Include subfolders" of the photo step's Add Folder (remembered in the user's
// settings.ini), and "Keep subfolders" of the Output step, stored in the project.

#include "UiTestSupport.h"

#include "core/persist/AppFolders.h"
#include "core/persist/ProjectFile.h"
#include "ui/main/PhotoStep.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTemporaryDir>

using namespace vx;
using namespace vx::ui;

class KeptFoldersTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;

    QString file(const QString& name) const { return tmp.filePath(name); }
    QString userFolder() const { return file(QStringLiteral("config/Vellumix")); }
    QList<QAction*> includeEntries() const {
        return {window->findChild<QAction*>("mnuIncludeSubfolders"),
                window->findChild<QAction*>("mnuRIncludeSubfolders")};
    }
    void makeWindow() {
        window = test::makeMainWindow(scripted, tmp.path(), file(QStringLiteral("out")));
        window->photoStep()->setUserSettingsFolder(userFolder());
        window->show();
    }
    QStringList paths() const {
        QStringList p;
        for (const PhotoItem& photo : window->job().photos)
            p << photo.Path.mid(tmp.path().size() + 1);
        return p;
    }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        scripted = {};
        for (const char* name : {"shoot/z.png", "shoot/b/c/y.png", "shoot/a/x.png", "shoot/a/w.png",
                                 "shoot/b/v.png", "shoot/.cache/u.png"}) {
            QVERIFY(QDir().mkpath(QFileInfo(file(QString::fromLatin1(name))).path()));
            test::writePng(file(QString::fromLatin1(name)), 8, 8);
        }
        test::writeBytes(file(QStringLiteral("shoot/a/notes.txt")), "x");
        QDir(userFolder()).removeRecursively(); // each case starts as a new user
        makeWindow();
    }
    void cleanup() { window.reset(); }

    void addFolderWithAndWithoutSubfolders() {
        for (QAction* a : includeEntries()) {
            QVERIFY(a);
            QCOMPARE(a->text(), QStringLiteral("Include subfolders"));
            QVERIFY(a->isCheckable());
            QVERIFY(!a->isChecked()); // as before, until the user asks for the tree
        }
        scripted.folderAnswers.append(file(QStringLiteral("shoot")));
        window->photoStep()->addFolder();
        QCOMPARE(paths(), QStringList({"shoot/z.png"}));

        includeEntries().at(1)->trigger(); // the list's right-button menu
        if (!qEnvironmentVariableIsEmpty("VELLUMIX_SCREENSHOT_DIR")) {
            auto* menu = qobject_cast<QMenu*>(includeEntries().at(0)->parent());
            menu->popup(window->mapToGlobal(QPoint(40, 60)));
            QTest::qWait(100);
            test::screenshot(menu, QStringLiteral("add-menu-include-subfolders"));
            menu->hide();
        }
        QVERIFY(includeEntries().at(0)->isChecked()); // both menus say the same
        window->photoStep()->removeAll();
        scripted.folderAnswers.append(file(QStringLiteral("shoot")));
        window->photoStep()->addFolder();
        // Each folder's photos by name, then its subfolders by name; hidden folders left out.
        QCOMPARE(paths(), QStringList({"shoot/z.png", "shoot/a/w.png", "shoot/a/x.png",
                                       "shoot/b/v.png", "shoot/b/c/y.png"}));
    }

    void includeSubfoldersIsRememberedForTheUser() {
        includeEntries().at(0)->trigger();
        QCOMPARE(ReadSetting(userFolder(), "AddFolder", "IncludeSubfolders"), QStringLiteral("1"));
        window.reset();
        makeWindow(); // the next start of the program
        QVERIFY(includeEntries().at(0)->isChecked());
        QVERIFY(includeEntries().at(1)->isChecked());
        includeEntries().at(0)->trigger();
        QCOMPARE(ReadSetting(userFolder(), "AddFolder", "IncludeSubfolders"), QStringLiteral("0"));
        // Not in the project: a job does not carry it.
        QVERIFY(SaveProject(window->job(), file(QStringLiteral("p.vlmx"))).ok);
        QFile project(file(QStringLiteral("p.vlmx")));
        QVERIFY(project.open(QIODevice::ReadOnly));
        QVERIFY(!project.readAll().contains("IncludeSubfolders"));
    }

    void keepSubfoldersOnTheOutputStep() {
        window->showStep(3);
        auto* box = window->findChild<QCheckBox*>("chkKeepFolders");
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Keep subfolders"));
        QVERIFY(!box->isChecked());
        window->job().ProjectModified = false;
        box->click();
        QVERIFY(window->job().settings.chkKeepFolders);
        QVERIFY(window->job().ProjectModified);
        test::screenshot(window.get(), QStringLiteral("output-keep-subfolders-800x563"));

        // Saved, replaced by New, and loaded again: the box follows the project.
        window->job().ProjectPath = file(QStringLiteral("kept.vlmx"));
        QVERIFY(SaveProject(window->job(), window->job().ProjectPath).ok);
        window->job().settings.chkKeepFolders = false;
        Job& job = window->job();
        QVERIFY(openProject(job, file(QStringLiteral("kept.vlmx"))).complete());
        Q_EMIT window->jobReplaced(); // what Open does once the file is read
        QVERIFY(box->isChecked());
    }
};

QTEST_MAIN(KeptFoldersTest)
#include "test_kept_folders.moc"
