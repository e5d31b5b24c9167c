// The main window: wizard steps and command ids, Process with an empty list, the project
// commands with the title and the save-changes prompt, the command line, and closing.

#include "UiTestSupport.h"
#include "support/TempDir.h"

#include "core/persist/ProjectFile.h"
#include "ui/main/PhotoListModel.h"
#include "ui/main/PhotoStep.h"
#include "ui/widgets/ChainPreviewZoom.h"
#include "ui/widgets/CommandIds.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vx;
using namespace vx::ui;

// Each test gets a fresh main window built by test::makeMainWindow in the temporary folder. File
// dialogs take their answers from scripted, and message boxes are answered through
// test::answerMessageBox.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Holds the queued answers for the save, open and photo dialogs and counts the save and open
    // dialogs shown. init resets it for each test.
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;

    QString file(const QString& name) const { return tmp.filePath(name); }
    QString statusText() const {
        return window->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
    }
    // The named tool button must exist. Its checked state is the wizard's current step.
    bool buttonChecked(const char* name) const {
        return window->findChild<QToolButton*>(QString::fromLatin1(name))->isChecked();
    }
    // Writes a 20 x 20 PNG, queues it as the answer of the next add-photos dialog and runs Add
    // Photos. Adding marks the job modified, as newSaveOpenRoundTrip checks.
    void addPhoto(const QString& name) {
        scripted.photoAnswers.append({test::writePng(file(name), 20, 20)});
        window->photoStep()->addPhotos();
    }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        scripted = {};
        window = test::makeMainWindow(scripted, tmp.path(), file(QStringLiteral("out")));
        window->show();
    }
    void cleanup() { window.reset(); }

    // The window's state at start: title, step 1, menu layout, shortcuts, tool tips and minimum
    // size.
    void opensOnStepOneWithTheProductTitle() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro"));
        QCOMPARE(window->currentStep(), 1);
        QVERIFY(buttonChecked("cmdPhoto"));
        QVERIFY(window->commandAction(cmdStep1)->isChecked());
        QCOMPARE(statusText(), QStringLiteral("Step 1. Add Photo for batch processing"));
        QCOMPARE(window->commandAction(cmdAbout)->text(), QStringLiteral("&About Vellumix Pro..."));
        // Bound on every desktop (the platform's SaveAs key is empty on a plain X server).
        QCOMPARE(window->commandAction(cmdSaveAs)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(window->commandAction(cmdStep1)->iconText(), QStringLiteral("Photos"));
        const QList<QAction*> file =
            window->findChild<QMenu*>(QStringLiteral("mnuFile"))->actions();
        // The File menu has six entries: Save As is the fourth (index 3), and a separator follows
        // it.
        QCOMPARE(file.size(), 6);
        QCOMPARE(file.at(3), window->commandAction(cmdSaveAs));
        QVERIFY(file.at(4)->isSeparator());
        // 800 x 563 without largerLayout. The larger layout's 592 is checked further down.
        QCOMPARE(window->minimumSize(), QSize(800, 563));
        QCOMPARE(window->findChild<QToolButton*>(QStringLiteral("cmdFilter"))->toolTip(),
                 QStringLiteral("Step 2. Add Filters"));
        QVERIFY(!window->findChild<QToolButton*>(QStringLiteral("cmdProcess"))->icon().isNull());
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblHelp"))->text(),
                 QStringLiteral("F1 Help"));
    }

    // Step 1 comes last, and for it the test starts on step 3, so every row's trigger is a real
    // change of step.
    void stepCommandsMatchTheButtons_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("status");
        QTest::newRow("step 2") << int(cmdStep2) << "cmdFilter"
                                << "gbFilters"
                                << "Step 2. Add Filters";
        QTest::newRow("step 3") << int(cmdStep3) << "cmdOutput"
                                << "gbOutput"
                                << "Step 3. Set Output Settings";
        QTest::newRow("step 1") << int(cmdStep1) << "cmdPhoto"
                                << "gbPhoto"
                                << "Step 1. Add Photo for batch processing";
    }
    void stepCommandsMatchTheButtons() {
        QFETCH(int, command);
        QFETCH(QString, button);
        QFETCH(QString, panel);
        QFETCH(QString, status);
        // The starting step always differs from the one triggered, so a trigger that does nothing
        // would fail the checks.
        if (command != cmdStep1)
            window->showStep(1);
        else
            window->showStep(3);
        window->commandAction(command)->trigger();
        QVERIFY(buttonChecked(button.toLatin1().constData()));
        QVERIFY(window->commandAction(command)->isChecked());
        // Exactly one of the four wizard buttons may be checked after the trigger.
        int checked = 0;
        for (const char* name : {"cmdPhoto", "cmdFilter", "cmdOutput", "cmdProcess"})
            checked += buttonChecked(name) ? 1 : 0;
        QCOMPARE(checked, 1);
        // The command actions mirror the buttons, cmdProcessStep included, and only the triggered
        // one is checked.
        for (int id : {cmdStep1, cmdStep2, cmdStep3, cmdProcessStep})
            QCOMPARE(window->commandAction(id)->isChecked(), id == command);
        QCOMPARE(statusText(), status);
        // Only the panel of the chosen step is visible.
        for (const char* name : {"gbPhoto", "gbFilters", "gbOutput"})
            QCOMPARE(window->findChild<QGroupBox*>(QString::fromLatin1(name))->isVisible(),
                     panel == QLatin1String(name));
    }

    // Process with an empty list shows a warning and falls back to step 1. The output folder is
    // never created.
    void processWithNoPhotosWarnsAndReturnsToStepOne() {
        window->showStep(3);
        // The returned record is read after the click for the box's title and text and whether it
        // was answered.
        auto seen = test::answerMessageBox(QMessageBox::Ok);
        window->findChild<QToolButton*>(QStringLiteral("cmdProcess"))->click();
        QVERIFY(seen->answered);
        QCOMPARE(seen->seenTitle, QStringLiteral("VellumixPro"));
        QCOMPARE(seen->seenText, QStringLiteral("Please add photo for processing!"));
        QCOMPARE(window->currentStep(), 1);
        QVERIFY(buttonChecked("cmdPhoto"));
        QVERIFY(!buttonChecked("cmdProcess"));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("out"))));
    }

    void newSaveOpenRoundTrip() {
        addPhoto(QStringLiteral("first.png"));
        addPhoto(QStringLiteral("second.png"));
        QVERIFY(window->job().ProjectModified);

        // Save on an unnamed job asks for a name; the name is used exactly as typed.
        const QString project = file(QStringLiteral("trip"));
        // The name has no extension and is kept as typed, so the title shows just "trip".
        scripted.saveAnswers.append(project);
        window->commandAction(cmdSave)->trigger();
        // Saving an unnamed job shows exactly one save dialog.
        QCOMPARE(scripted.saveDialogs, 1);
        QVERIFY(QFileInfo(project).isFile());
        QCOMPARE(window->job().ProjectPath, project);
        QVERIFY(!window->job().ProjectModified);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro - trip"));

        // New, answered Yes: empty, unnamed, unmodified.
        auto newAnswer = test::answerMessageBox(QMessageBox::Yes);
        // The job was just saved and is unmodified, yet New still asks before discarding.
        window->commandAction(cmdNew)->trigger();
        QCOMPARE(newAnswer->seenText,
                 QStringLiteral("All current settings will be discarded. Continue?"));
        QCOMPARE(newAnswer->seenTitle, QStringLiteral("VellumixPro"));
        QCOMPARE(window->job().photos.size(), 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro"));
        QVERIFY(!window->job().isNamedProject());
        QVERIFY(!window->job().ProjectModified);
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblTotal"))->text(),
                 QStringLiteral("Total: 0"));

        // Open, with no changes: no prompt; both photos come back.
        scripted.openAnswers.append(project);
        window->commandAction(cmdOpen)->trigger();
        QCOMPARE(window->job().photos.size(), 2);
        QCOMPARE(window->job().photos.at(1).name(), QStringLiteral("second"));
        QCOMPARE(window->photoModel().rowCount(), 2);
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblTotal"))->text(),
                 QStringLiteral("Total: 2"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro - trip"));
        QVERIFY(!window->job().ProjectModified);

        // Save keeps the title and clears the flag.
        window->photoStep()->removeAll();
        // removeAll marks the job modified again.
        QVERIFY(window->job().ProjectModified);
        // A named job saves without a dialog: the count stays 1.
        window->commandAction(cmdSave)->trigger();
        QCOMPARE(scripted.saveDialogs, 1);
        QVERIFY(!window->job().ProjectModified);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro - trip"));
    }

    // A photo 400 characters deep loads; photos that are gone are named after the load, the
    // first ten in the text and every one in the details.
    void photosLeftOutByALoadAreListed() {
        // The full path is built to be 400 characters long, and the load must keep this photo.
        const QString deep = tmp.filePath(test::relativePathOfLength(tmp.path(), 400, ".png"));
        QVERIFY(QDir().mkpath(QFileInfo(deep).path()));
        test::writePng(deep, 8, 8);
        // Built in memory: one real photo and twelve paths that are never written.
        Job saved;
        saved.photos.append(PhotoItem::fromPath(deep));
        QStringList gone;
        for (int i = 0; i < 12; ++i) {
            gone << file(QStringLiteral("gone%1.png").arg(i));
            saved.photos.append(PhotoItem::fromPath(gone.back()));
        }
        const QString project = file(QStringLiteral("gone.vlmx"));
        // Saving succeeds even though twelve of the photos do not exist.
        QVERIFY(SaveProject(saved, project));

        // The loading window is modal too: wait for the message box itself.
        struct Seen {
            QString title, name, text, details;
        };
        // The record is shared so that the lambda's copy and the test read the same values.
        auto seen = std::make_shared<Seen>();
        auto timer = std::make_shared<QTimer>();
        // Polls every 10 ms, acts only on a modal QMessageBox (the loading window is skipped),
        // records it, stops the timer and answers OK.
        connect(timer.get(), &QTimer::timeout, [seen, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            *seen = {box->windowTitle(), box->objectName(), box->text(), box->detailedText()};
            box->button(QMessageBox::Ok)->click();
        });
        timer->start(10);
        window->openCommandLineProject(project);
        timer->stop();
        QCOMPARE(seen->title, QStringLiteral("VellumixPro"));
        QCOMPARE(seen->name, QStringLiteral("msgPhotosLeftOut"));
        // Twelve photos are missing. The text lists gone[0] to gone[9] and then "and 2 more" for
        // gone[10] and gone[11], while the details hold all twelve, one per line.
        QVERIFY(seen->text.startsWith(
            QStringLiteral("12 photos of the project were not found and were left out:")));
        QVERIFY(seen->text.contains(gone[9]));
        QVERIFY(!seen->text.contains(gone[10]));
        QVERIFY(seen->text.contains(QStringLiteral("and 2 more")));
        QCOMPARE(seen->details, gone.join(u'\n'));
        // Only the deep photo survives the load.
        QCOMPARE(window->job().photos.size(), 1);
        QCOMPARE(window->job().photos.at(0).Path, deep);
        QCOMPARE(window->photoModel().rowCount(), 1);
    }

    // Answering No to New keeps the photo and the modified flag.
    void newAnsweredNoChangesNothing() {
        addPhoto(QStringLiteral("keep.png"));
        auto answer = test::answerMessageBox(QMessageBox::No);
        window->newProject();
        QVERIFY(answer->answered);
        QCOMPARE(window->job().photos.size(), 1);
        QVERIFY(window->job().ProjectModified);
    }

    // A modified, unnamed job is offered as Untitled.vlmx. Yes opens Save As, which has no queued
    // answer and counts as cancelled, yet Open still goes on and loads the other project. The
    // title uses the file name with its extension.
    void openOnAModifiedUnnamedJobOffersSaveAsThenOpens() {
        const QString other = file(QStringLiteral("other.vlmx"));
        Job saved;
        saved.photos.append(
            PhotoItem::fromPath(test::writePng(file(QStringLiteral("x.png")), 5, 5)));
        QVERIFY(SaveProject(saved, other));

        addPhoto(QStringLiteral("unsaved.png"));
        auto prompt = test::answerMessageBox(QMessageBox::Yes);
        scripted.openAnswers.append(other); // the Save As dialog is cancelled (no answer)
        window->openProject();
        QCOMPARE(prompt->seenText, QStringLiteral("Save changes to Untitled.vlmx?"));
        // One Save As dialog, then one Open dialog.
        QCOMPARE(scripted.saveDialogs, 1);
        QCOMPARE(scripted.openDialogs, 1);
        QCOMPARE(window->job().photos.size(), 1);
        QCOMPARE(window->job().photos.at(0).name(), QStringLiteral("x"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro - other.vlmx"));
    }

    // The save answer lies in a folder that does not exist, so Yes leads to a failed save. The OK
    // answer armed 50 ms later closes the failure message. The open dialog never appears, and the
    // job stays modified and unnamed.
    void aFailedSaveIsSaidAndKeepsTheChanges() {
        addPhoto(QStringLiteral("precious.png"));
        scripted.saveAnswers.append(file(QStringLiteral("no/such/folder/job.vlmx")));
        scripted.openAnswers.append(file(QStringLiteral("whatever.vlmx")));
        auto prompt = test::answerMessageBox(QMessageBox::Yes);
        // After the prompt, the failure message.
        QTimer::singleShot(50, [] { test::answerMessageBox(QMessageBox::Ok); });
        window->openProject();
        QVERIFY(prompt->answered);
        QCOMPARE(scripted.openDialogs, 0); // Open stopped: the changes are still there
        QCOMPARE(window->job().photos.size(), 1);
        QVERIFY(window->job().ProjectModified);
        QVERIFY(!window->job().isNamedProject());
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro"));
    }

    // Cancel at the prompt stops Open before its dialog, and the photo stays.
    void openPromptCancelKeepsEverything() {
        addPhoto(QStringLiteral("mine.png"));
        auto prompt = test::answerMessageBox(QMessageBox::Cancel);
        window->openProject();
        QVERIFY(prompt->answered);
        QCOMPARE(scripted.openDialogs, 0);
        QCOMPARE(window->job().photos.size(), 1);
    }

    // Closing a modified, named job prompts. Cancel keeps the window open and emits no shutdown
    // request. No clears the modified flag and emits shutdownRequested once, but leaves the window
    // visible. closeFromCode then closes it without a second prompt.
    void closeOfAModifiedNamedJobAsksAndCancelKeepsTheWindow() {
        const QString project = file(QStringLiteral("named.vlmx"));
        scripted.saveAnswers.append(project);
        addPhoto(QStringLiteral("a.png"));
        // Uses the queued save answer and returns true once the file is written.
        QVERIFY(window->saveProjectAs());
        addPhoto(QStringLiteral("b.png"));
        QSignalSpy shutdown(window.get(), &MainWindow::shutdownRequested);

        auto prompt = test::answerMessageBox(QMessageBox::Cancel);
        window->close(); // the close box
        QCOMPARE(prompt->seenText, QStringLiteral("Save changes to named.vlmx?"));
        QCOMPARE(prompt->seenTitle, QStringLiteral("VellumixPro"));
        QVERIFY(window->isVisible());
        QVERIFY(window->job().ProjectModified);
        QCOMPARE(window->job().photos.size(), 2);
        QCOMPARE(shutdown.count(), 0);

        // No: the close box leaves the window open for the shutdown timer, changes discarded.
        auto no = test::answerMessageBox(QMessageBox::No);
        window->close();
        QVERIFY(no->answered);
        QVERIFY(window->isVisible());
        QVERIFY(!window->job().ProjectModified);
        QCOMPARE(shutdown.count(), 1);
        // The timer's close from code: no second prompt, the window goes.
        window->closeFromCode();
        QVERIFY(!window->isVisible());
    }

    // Unlike Open, Exit on a modified unnamed job closes at once, with no prompt, and emits one
    // shutdown request.
    void closeOfAnUnnamedJobDoesNotAsk() {
        addPhoto(QStringLiteral("a.png"));
        QSignalSpy shutdown(window.get(), &MainWindow::shutdownRequested);
        window->commandAction(cmdExit)->trigger();
        QVERIFY(!window->isVisible());
        QCOMPARE(shutdown.count(), 1);
    }

    // "%1" becomes the full path of trip.vlmx. The rows show that surrounding quotes are stripped
    // and that the extension is matched case-insensitively. The .jpg row does not open, although
    // the file holds a valid project, and neither does the one-character text.
    void commandLineProject_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain") << "%1" << true;
        QTest::newRow("quoted") << "\"%1\"" << true;
        QTest::newRow("upper-case extension") << "%1.VLMX" << true;
        QTest::newRow("a photo") << "\"%1.jpg\"" << false;
        QTest::newRow("one character") << "x" << false;
    }
    void commandLineProject() {
        QFETCH(QString, form);
        QFETCH(bool, opens);
        Job saved;
        saved.photos.append(
            PhotoItem::fromPath(test::writePng(file(QStringLiteral("cl.png")), 5, 5)));
        const QString base = file(QStringLiteral("trip.vlmx"));
        QVERIFY(SaveProject(saved, base));
        // All three files are valid projects, so whether a row opens depends only on the text
        // given.
        QVERIFY(SaveProject(saved, base + QStringLiteral(".VLMX")));
        QVERIFY(SaveProject(saved, base + QStringLiteral(".jpg")));
        // Rows without "%1" are passed on literally.
        const QString text = form.contains(QLatin1String("%1")) ? form.arg(base) : form;

        window->openCommandLineProject(text);
        QCOMPARE(window->job().photos.size(), opens ? 1 : 0);
        QCOMPARE(window->job().isNamedProject(), opens);
        if (opens) {
            // startsWith covers both rows that open a file: "trip.vlmx" and "trip.vlmx.VLMX".
            QVERIFY(window->windowTitle().startsWith(QStringLiteral("Vellumix Pro - trip.vlmx")));
            QVERIFY(!window->job().ProjectModified);
        } else {
            QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro"));
        }
    }

    // The cboPhotoFormat line is cut out, so the load stops there. What it applied before that
    // point is kept: the photo and chkAttributes, which comes earlier in the Output section. The
    // format stays at the window's own 4.
    void aLoadThatStopsKeepsWhatItApplied() {
        Job saved;
        saved.photos.append(
            PhotoItem::fromPath(test::writePng(file(QStringLiteral("kept.png")), 5, 5)));
        saved.settings.chkAttributes = true; // the Output section, before Format
        saved.settings.cboPhotoFormat = 6;
        const QString project = file(QStringLiteral("broken.vlmx"));
        QVERIFY(SaveProject(saved, project));
        QFile f(project);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        // Removes from the key up to and including the next '\n'. For a line ending in "\r\n", the
        // '\r' lies before that '\n' and goes with it.
        const qsizetype at = text.indexOf("cboPhotoFormat=");
        QVERIFY(at >= 0);
        text.remove(at, text.indexOf('\n', at) - at + 1);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();

        // The value before loading, which the stopped load must leave untouched.
        QCOMPARE(window->job().settings.cboPhotoFormat, 4);
        window->openCommandLineProject(project);
        QCOMPARE(window->job().photos.size(), 1);
        QVERIFY(window->job().settings.chkAttributes);
        QCOMPARE(window->job().settings.cboPhotoFormat, 4); // the stop left it as it was
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro - broken.vlmx"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblTotal"))->text(),
                 QStringLiteral("Total: 1"));
    }

    // Open and the command line load through the same core step: a load that stops leaves the
    // job's changed flag as the settings it applied made it, whichever way it was opened.
    void openAndCommandLineLoadAlike() {
        // Here the format key stays but its value is no longer a number. The flag left by the
        // command-line load is recorded, then a fresh window loads the same file through Open and
        // must end with the same flag.
        Job saved;
        saved.photos.append(
            PhotoItem::fromPath(test::writePng(file(QStringLiteral("p.png")), 5, 5)));
        saved.settings.chkAttributes = true;
        const QString project = file(QStringLiteral("stops.vlmx"));
        QVERIFY(SaveProject(saved, project));
        QFile f(project);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll().replace("cboPhotoFormat=4", "cboPhotoFormat=x");
        f.close();
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();

        window->openCommandLineProject(project);
        const bool fromCommandLine = window->job().ProjectModified;
        // Assigning destroys the previous window before the new one is used.
        window = test::makeMainWindow(scripted, tmp.path(), file(QStringLiteral("out")));
        scripted.openAnswers.append(project);
        window->openProject();
        QCOMPARE(scripted.openDialogs, 1);
        QCOMPARE(window->job().ProjectPath, project);
        QVERIFY(window->job().settings.chkAttributes);
        QCOMPARE(window->job().ProjectModified, fromCommandLine);
        QVERIFY(window->job().ProjectModified); // the applied check box changed the job

        // A complete load leaves it cleared either way.
        QVERIFY(SaveProject(saved, project));
        window->job().ProjectModified = false;
        scripted.openAnswers.append(project);
        window->openProject();
        QVERIFY(!window->job().ProjectModified);
        QCOMPARE(window->windowTitle(), QStringLiteral("Vellumix Pro - stops.vlmx"));
    }

    // The larger layout raises the minimum height from 563 to 592, while the width stays 800.
    void largerLayoutMarginsRaiseTheMinimumHeight() {
        MainWindowSetup setup;
        setup.largerLayout = true;
        setup.dialogs = scripted.dialogs();
        MainWindow vista(std::move(setup));
        QCOMPARE(vista.minimumSize(), QSize(800, 592));
    }

    // The viewer is put into the filter step's layout at a fixed 280 x 258 and shown so its size
    // applies. A 400 x 300 image is larger and gets FitAspect. Choosing mnuZoomFull2 switches to
    // Stretch, reports it through editorZoomModeChanged and unchecks the aspect entry. A 200 x 100
    // image fits and gets ActualSize for both viewer and editor.
    void chainPreviewZoomFollowsTheViewerSize() {
        ChainPreviewZoom* zoom = window->chainPreviewZoom();
        QCOMPARE(zoom->viewer()->objectName(), QStringLiteral("PhotoViewer2"));
        window->filterStepPlace()->layout()->addWidget(zoom->viewer());
        zoom->viewer()->setFixedSize(280, 258); // 4215 x 3870 twips
        zoom->viewer()->show();
        QSignalSpy editor(zoom, &ChainPreviewZoom::editorZoomModeChanged);

        zoom->viewer()->setImage(QImage(400, 300, QImage::Format_RGB32));
        zoom->applyCheckedEntry();
        QCOMPARE(zoom->viewer()->zoomMode(), PhotoViewer::FitAspect);
        window->findChild<QAction*>(QStringLiteral("mnuZoomFull2"))->trigger();
        QCOMPARE(zoom->viewer()->zoomMode(), PhotoViewer::Stretch);
        QCOMPARE(editor.last().at(0).value<PhotoViewer::ZoomMode>(), PhotoViewer::Stretch);
        QVERIFY(
            !window->findChild<QAction*>(QStringLiteral("mnuZoomFullAspectRatio2"))->isChecked());

        zoom->viewer()->setImage(QImage(200, 100, QImage::Format_RGB32)); // smaller: never enlarged
        zoom->applyCheckedEntry();
        QCOMPARE(zoom->viewer()->zoomMode(), PhotoViewer::ActualSize);
        QCOMPARE(zoom->editorZoomMode(), PhotoViewer::ActualSize);
    }

    // Only the last folder level is created: "made" appears, but "no/such/parent" fails because
    // its parent is missing, and nothing named "no" is left behind.
    void openOutputFolderCreatesOneLevel() {
        window->job().settings.txtOutputFolder = file(QStringLiteral("made"));
        // Opening needs a desktop; here only the creation is checked.
        window->runCommand(cmdOpenOutputFolder);
        QVERIFY(QFileInfo(file(QStringLiteral("made"))).isDir());
        window->job().settings.txtOutputFolder = file(QStringLiteral("no/such/parent"));
        window->runCommand(cmdOpenOutputFolder);
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("no"))));
        // An unknown command id is ignored.
        window->runCommand(9999); // any other id does nothing
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
