// The batch window and the overwrite question, on the real batch engine with real files.

#include "UiTestSupport.h"

#include "core/persist/JobsSetting.h"
#include "ui/batch/DesktopActions.h"
#include "ui/batch/OverwriteDialog.h"
#include "ui/batch/ProcessWindow.h"
#include "ui/main/PhotoListModel.h"
#include "ui/main/PhotoStep.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vx;
using namespace vx::ui;

namespace {

// Records the completion actions instead of opening a file manager or playing a sound.
struct RecordedActions : BatchCompletionActions {
    // Each call is appended in the order it arrives, so the test can check both which actions ran
    // and in what order.
    QStringList calls;
    void openOutputFolder(const QString& folder) override {
        calls.append(QStringLiteral("open ") + folder);
    }
    void playNotifySound() override { calls.append(QStringLiteral("sound")); }
};

// Reads the caption of the label with this object name anywhere under the given window.
QString text(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

} // namespace

class ProcessWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;

    QString file(const QString& name) const { return tmp.filePath(name); }
    QString outFolder() const { return tmp.filePath(QStringLiteral("out")); }

    // Writes one PNG per name into the temporary directory, each three quarters as tall as it is
    // wide (64 gives 64 x 48, 400 gives 400 x 300). It returns a job with new-project settings
    // that write to "out".
    Job jobOf(const QStringList& names, int size = 64) {
        Job job;
        job.settings = JobSettings::newProject(outFolder());
        for (const QString& name : names)
            job.photos.append(PhotoItem::fromPath(test::writePng(file(name), size, size * 3 / 4)));
        return job;
    }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        // Creates "out" before each test, so tests can put existing output files into it before a
        // run.
        QDir().mkpath(outFolder());
    }

    void processASmallJobFromTheMainWindow() {
        test::ScriptedDialogs scripted;
        auto window =
            test::makeMainWindow(scripted, tmp.path(), file(QStringLiteral("made-by-process")));
        RecordedActions actions;
        // Replaces the real completion actions, so a finished run records "open" and "sound"
        // instead of opening a folder or playing audio.
        window->setCompletionActions(&actions);
        window->job().settings.chkOpenFolder = true;
        window->job().settings.chkNotify = true;
        window->show();
        // The third file is text bytes under a PNG name, so that photo is expected to fail while
        // the first two are written.
        scripted.photoAnswers.append(
            {test::writePng(file(QStringLiteral("one.png")), 80, 60),
             test::writePng(file(QStringLiteral("two.png")), 80, 60),
             test::writeBytes(file(QStringLiteral("three.png")), "not a png")});
        window->photoStep()->addPhotos();

        // While the batch window is open: wait for the end, check it, press Done.
        QStringList seen;
        bool checked = false;
        // Polls every 20 ms until the batch window is the active modal widget and has finished. It
        // then records the title and seven captions, checks that the bar is full at 3, and presses
        // the button, which now reads Done.
        std::function<void()> watch = [&] {
            auto* process = qobject_cast<ProcessWindow*>(QApplication::activeModalWidget());
            if (!process || !process->isFinished()) {
                QTimer::singleShot(20, watch);
                return;
            }
            seen = {process->windowTitle(),          text(process, "lbImage"),
                    text(process, "lblTotalFilter"), text(process, "lblOutputFormat"),
                    text(process, "lblOutput"),      text(process, "lblStatus"),
                    text(process, "lblPercentage"),  text(process, "lblTotalProcess")};
            auto* bar = process->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
            checked = bar->value() == bar->maximum() && bar->maximum() == 3;
            auto* done = process->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
            seen.append(done->text());
            done->click();
        };
        QTimer::singleShot(20, watch);
        // Clicking Process does not return until the modal batch window closes, so the watcher
        // above has to be scheduled before it.
        window->findChild<QToolButton*>(QStringLiteral("cmdProcess"))->click();

        QVERIFY(QFileInfo(file(QStringLiteral("made-by-process"))).isDir()); // created first
        QCOMPARE(seen.value(0), QStringLiteral("Processing..."));
        QCOMPARE(seen.value(1), QStringLiteral("Processing Image: three.png"));
        QCOMPARE(seen.value(2), QStringLiteral("Total Filters: 0"));
        // Only the start is compared, since the caption may go on after the format name.
        QVERIFY(seen.value(3).startsWith(QStringLiteral("Output Format: JPG")));
        QCOMPARE(seen.value(4),
                 QStringLiteral("Output Folder: ") + file(QStringLiteral("made-by-process")));
        QCOMPARE(seen.value(5), QStringLiteral("Status: Completed."));
        QCOMPARE(seen.value(6), QStringLiteral("100 %"));
        QCOMPARE(seen.value(7), QStringLiteral("3 / 3"));
        QCOMPARE(seen.value(8), QStringLiteral("Done"));
        QVERIFY(checked);
        const Job& job = window->job();
        QCOMPARE(job.photos.at(0).statusText(), QStringLiteral("100 %"));
        QCOMPARE(job.photos.at(1).statusText(), QStringLiteral("100 %"));
        QCOMPARE(job.photos.at(2).statusText(), QStringLiteral("fail"));
        // The model shows the same status word with its leading-space padding.
        QCOMPARE(window->photoModel().index(2, PhotoListModel::StatusColumn).data().toString(),
                 QStringLiteral(" fail"));
        QVERIFY(QFileInfo(file(QStringLiteral("made-by-process/one.jpg"))).isFile());
        // Both completion actions run, opening the output folder first and then playing the sound.
        QCOMPARE(actions.calls,
                 QStringList({QStringLiteral("open ") + file(QStringLiteral("made-by-process")),
                              QStringLiteral("sound")}));
        // After the batch window the process button stays checked with "Process Now".
        QVERIFY(window->findChild<QToolButton*>(QStringLiteral("cmdProcess"))->isChecked());
        QCOMPARE(text(window.get(), "lblStatus"), QStringLiteral("Process Now"));
    }

    // Process creates every missing level of the output folder; when it cannot, it says why
    // and the batch still runs (its pages fail).
    void processCreatesTheWholeOutputPathOrSaysWhy_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::newRow("three levels") << "deep/er/out"
                                      << ""
                                      << "100 %";
        // `init` writes "blocker" as a plain file, so creating "blocker/out" fails with the
        // system's "Not a directory" text.
        QTest::newRow("parent is a file") << "blocker/out"
                                          << "Not a directory"
                                          << "fail";
    }
    void processCreatesTheWholeOutputPathOrSaysWhy() {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QFETCH(QString, status);
        test::writeBytes(file(QStringLiteral("blocker")), "a file");
        test::ScriptedDialogs scripted;
        auto window = test::makeMainWindow(scripted, tmp.path(), file(folder));
        window->job().settings.chkOpenFolder = false;
        scripted.photoAnswers.append({test::writePng(file(QStringLiteral("one.png")), 40, 30)});
        window->photoStep()->addPhotos();
        window->show();

        QString said;
        // Records and dismisses any message box, then keeps polling; once the batch window has
        // finished it presses Done and stops polling.
        std::function<void()> watch = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                said = box->objectName() + u' ' + box->text();
                box->button(QMessageBox::Ok)->click();
            } else if (auto* process = qobject_cast<ProcessWindow*>(modal);
                       process && process->isFinished()) {
                process->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
                return;
            }
            QTimer::singleShot(20, watch);
        };
        QTimer::singleShot(20, watch);
        window->findChild<QToolButton*>(QStringLiteral("cmdProcess"))->click();

        if (message.isEmpty()) {
            QVERIFY(said.isEmpty());
            QVERIFY(QFileInfo(file(folder + QStringLiteral("/one.jpg"))).isFile());
        } else {
            // The message box is identified by its object name, followed by the text with the
            // folder and the system's reason.
            QCOMPARE(said, QStringLiteral("msgOutputFolder cannot create the output folder ") +
                               file(folder) + QStringLiteral(": ") + message);
        }
        QCOMPARE(window->job().photos.at(0).statusText(), status);
    }

    // a.jpg and b.jpg already exist in "out": the test expects one question, about a.jpg. "Skip
    // All" then skips b.jpg without asking, and c.png is written.
    void overwriteQuestionAnsweredSkipAll() {
        Job job =
            jobOf({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
        job.settings.chkOverwrite = true;
        job.settings.chkOpenFolder = false;
        test::writeBytes(file(QStringLiteral("out/a.jpg")), "old a");
        test::writeBytes(file(QStringLiteral("out/b.jpg")), "old b");

        ProcessWindow window(job, tmp.path(), QString(), nullptr);
        RecordedActions actions;
        window.setCompletionActions(&actions);
        // No start delay, so the run begins as soon as the window is shown.
        window.setStartDelay(0);
        // Three empty strings, one per row, filled in as each row reports its outcome.
        QStringList statuses(3);
        connect(&window, &ProcessWindow::rowStatusChanged, this,
                [&](int row, PageOutcome outcome) { statuses[row] = outcomeText(outcome); });
        int questions = 0;
        QString message;
        QStringList captions;
        std::function<void()> answer = [&] {
            auto* question = qobject_cast<OverwriteDialog*>(QApplication::activeModalWidget());
            // When no question is showing, polling goes on only until the run finishes, so the
            // chain of timers ends with the run.
            if (!question) {
                if (!window.isFinished())
                    QTimer::singleShot(10, answer);
                return;
            }
            ++questions;
            message = question->findChild<QLabel*>(QStringLiteral("lblMsg"))->text();
            for (QPushButton* b : question->findChildren<QPushButton*>())
                captions.append(b->text());
            QCOMPARE(question->windowTitle(), QStringLiteral("Overwrite existing file?"));
            question->findChild<QPushButton*>(QStringLiteral("cmdSkipAll"))->click();
            QTimer::singleShot(10, answer);
        };
        QTimer::singleShot(10, answer);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.isFinished(), 20000);

        QCOMPARE(questions, 1);
        QCOMPARE(message, QStringLiteral("Image ") + file(QStringLiteral("out/a.jpg")) +
                              QStringLiteral(" already exists.\nDo you want to overwrite it?"));
        // The question offers five buttons, compared in the order `findChildren` returns them.
        QCOMPARE(captions, QStringList({"&Yes", "&Yes to All", "&Skip", "&Skip All", "&Abort"}));
        QCOMPARE(statuses, QStringList({"skip", "skip", "100 %"}));
        // The skipped output still holds its old bytes, so skipping did not touch the file.
        QFile kept(file(QStringLiteral("out/a.jpg")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old a"));
        QCOMPARE(text(&window, "lblStatus"), QStringLiteral("Status: Completed."));
    }

    // A run of thousands of small photos reaches the window in gathered showings, at most about
    // 25 a second, not as a queued call per photo: the progress bar, the status caption and the
    // photo's caption each change no more often than the run's time allows, yet every row's word
    // and the final counts arrive.
    void manySmallPhotosAreShownInGatheredUpdates() {
        const QString one = test::writePng(file(QStringLiteral("one.png")), 8, 6);
        Job job;
        job.settings = JobSettings::newProject(outFolder());
        job.settings.chkOpenFolder = false;
        constexpr int kPhotos = 2000;
        for (int i = 0; i < kPhotos; ++i) {
            // Names run from p0000 to p1999. Each is a link to the same 8 x 6 PNG, so 2000 inputs
            // cost one encoded file.
            const QString link = file(QStringLiteral("p%1.png").arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(QFile::link(one, link));
            job.photos.append(PhotoItem::fromPath(link));
        }
        ProcessWindow window(job, tmp.path(), QString(), nullptr);
        window.setStartDelay(0);
        int rows = 0;
        connect(&window, &ProcessWindow::rowStatusChanged, this,
                [&](int, PageOutcome outcome) { rows += outcome == PageOutcome::Written ? 1 : 0; });
        int bar = 0, status = 0, photo = 0;
        // The window has a single progress bar, so the first one found is the one to count.
        auto* progress = window.findChild<QProgressBar*>();
        connect(progress, &QProgressBar::valueChanged, this, [&] { ++bar; });
        QElapsedTimer clock;
        std::function<void()> watchCaptions;
        QString lastStatus, lastPhoto;
        watchCaptions = [&] {
            // Sampled faster than any showing could come: each change seen is one showing.
            const QString s = text(&window, "lblStatus");
            const QString p = text(&window, "lbImage");
            status += s != lastStatus ? 1 : 0;
            photo += p != lastPhoto ? 1 : 0;
            lastStatus = s;
            lastPhoto = p;
            if (!window.isFinished())
                QTimer::singleShot(1, watchCaptions);
        };
        clock.start();
        window.show();
        QTimer::singleShot(0, watchCaptions);
        // Allows up to ten minutes, since 2000 photos on a slow machine can take a long time.
        QTRY_VERIFY_WITH_TIMEOUT(window.isFinished(), 600000);
        const qint64 ms = clock.elapsed();

        QCOMPARE(rows, kPhotos);
        QCOMPARE(text(&window, "lblTotalProcess"), QStringLiteral("%1 / %1").arg(kPhotos));
        // 25 showings a second, with room for the first and the run's end.
        const qint64 allowed = ms / 40 + 5;
        qInfo("%d photos in %lld ms: %d bar, %d status and %d photo caption updates", kPhotos, ms,
              bar, status, photo);
        QVERIFY2(bar <= allowed, qPrintable(QString::number(bar)));
        QVERIFY2(status <= allowed, qPrintable(QString::number(status)));
        QVERIFY2(photo <= allowed, qPrintable(QString::number(photo)));
    }

    // Forty 400 x 300 photos, so the run is still going when the first row reports.
    void cancelStopsTheRunAndTurnsIntoDone() {
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names.append(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
        Job job = jobOf(names, 400);
        job.settings.chkOpenFolder = true;
        ProcessWindow window(job, tmp.path(), QString(), nullptr);
        RecordedActions actions;
        window.setCompletionActions(&actions);
        window.setStartDelay(0);
        // Rows never reported keep "0 %", which shows that the cancel stopped the run before the
        // last photo.
        QStringList statuses(names.size(), QStringLiteral("0 %"));
        auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        bool cancelDisabled = false;
        // On the first row report, while the button still reads Cancel, it is clicked. Right after
        // the click it must be disabled, and it stays so until the run stops.
        connect(&window, &ProcessWindow::rowStatusChanged, this, [&](int row, PageOutcome outcome) {
            statuses[row] = outcomeText(outcome);
            if (cancel->text() == QStringLiteral("Cancel") && cancel->isEnabled()) {
                cancel->click();
                cancelDisabled = !cancel->isEnabled();
            }
        });
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.isFinished(), 30000);

        QVERIFY(cancelDisabled);
        QVERIFY(window.summary().cancelled);
        QCOMPARE(cancel->text(), QStringLiteral("Done"));
        QVERIFY(cancel->isEnabled());
        QCOMPARE(text(&window, "lblStatus"), QStringLiteral("Status: Cancelled."));
        // After a cancel, the percentage and the count still show the full run, 100 % and 40 / 40.
        QCOMPARE(text(&window, "lblPercentage"), QStringLiteral("100 %"));
        QCOMPARE(text(&window, "lblTotalProcess"), QStringLiteral("40 / 40"));
        QCOMPARE(statuses.constLast(), QStringLiteral("0 %")); // later rows keep their status
        QVERIFY(actions.calls.isEmpty()); // no completion actions after a cancel
        // Once the button reads Done, clicking it closes the window.
        cancel->click();
        QVERIFY(!window.isVisible());
    }

    // The log lists what did not simply go as asked: a photo written without its missing
    // watermark image, one that could not be read, and one a cancel cut short in its filters.
    void logListsWarningsFailuresAndCancelledPhotos() {
        // The watermark file's folder is never created, so the watermark filter cannot find its
        // image.
        const QString gone = file(QStringLiteral("gone/logo.png"));
        Job job = jobOf({QStringLiteral("a.png")});
        job.photos.append(
            PhotoItem::fromPath(test::writeBytes(file(QStringLiteral("bad.png")), "not a png")));
        job.photos.append(
            PhotoItem::fromPath(test::writePng(file(QStringLiteral("big.png")), 1500, 1000)));
        job.settings.chkOpenFolder = false;
        job.settings.txtOutputFolder = file(QStringLiteral("logged")); // nothing there to replace
        QVERIFY(QDir().mkpath(job.settings.txtOutputFolder));
        job.filters = {
            {QStringLiteral("Watermark Image"), true, gone + QStringLiteral(";100;LeftTop")},
            {QStringLiteral("Blur"), true, QStringLiteral("600")}};
        // One photo at a time, so the big photo's filters show while they run.
        const QString user = file(QStringLiteral("user"));
        QVERIFY(writeJobsSetting(user, 1));
        ProcessWindow window(job, tmp.path(), user, nullptr);
        window.setStartDelay(0);
        auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("txtLog"));
        QVERIFY(log && log->toPlainText().isEmpty());
        QString filters;
        // Polls every 5 ms until the big photo's Blur filter is showing, records the filter count,
        // takes a screenshot and cancels. It stops polling if the run has already finished.
        std::function<void()> cancelInBlur = [&] {
            if (window.isFinished())
                return;
            if (text(&window, "lbImage") == QStringLiteral("Processing Image: big.png") &&
                text(&window, "lblStatus") == QStringLiteral("Status: Applying Filter - Blur")) {
                filters = text(&window, "lblTotalFilter");
                test::screenshot(&window, QStringLiteral("batch-log"));
                cancel->click();
                return;
            }
            QTimer::singleShot(5, &window, cancelInBlur);
        };
        window.show();
        QTimer::singleShot(5, &window, cancelInBlur); // dropped with the window
        QTRY_VERIFY_WITH_TIMEOUT(window.isFinished(), 60000);

        QCOMPARE(filters, QStringLiteral("Total Filters: 2"));
        QVERIFY(window.summary().cancelled);
        const QStringList lines = log->toPlainText().split(u'\n');
        // Only three lines appear, so the photos that went as asked add nothing to the log.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("a.png: warning: watermark image not found: ") + gone);
        QVERIFY2(lines[1].startsWith(QStringLiteral("bad.png: fail: ")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("big.png: cancelled inside the filters"));
        // Only a.jpg was written: bad.png failed and big.png was cancelled. Hidden files are
        // listed too, so no stray partial output can be missed.
        QCOMPARE(QDir(file(QStringLiteral("logged"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("a.jpg")}));
        // The log keeps the window's size: it fits over the main window at its smallest.
        QVERIFY(window.height() < 563 && window.width() < 800);
    }

    void notifySoundNeverBlocksOrFails() {
        // The program's own chime; on a machine without a sound device nothing happens.
        DesktopActions actions(QStringLiteral(VELLUMIX_SOURCE_DATA_DIR));
        QElapsedTimer clock;
        clock.start();
        actions.playNotifySound();
        actions.playNotifySound();
        // Two plays in under 500 ms in total show that playing does not wait for the sound to
        // finish.
        QVERIFY(clock.elapsed() < 500);
        // A data directory that does not exist, so there is no chime file; playing must simply do
        // nothing.
        DesktopActions missing(tmp.filePath(QStringLiteral("nowhere")));
        missing.playNotifySound();
        // Gives any queued work from the play call time to run while the test is still going.
        QTest::qWait(50);
    }

    void titleBarCannotCloseARunningWindow() {
        Job job = jobOf({QStringLiteral("only.png")});
        job.settings.chkOpenFolder = false;
        ProcessWindow window(job, tmp.path(), QString(), nullptr);
        // A one-minute start delay keeps the run from starting during the test, so the window
        // counts as running but idle.
        window.setStartDelay(60000); // stays idle
        window.show();
        // Both the close request and Escape are ignored while the run is unfinished.
        window.close();
        QVERIFY(window.isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        // Before the start, no photo name is shown, the percentage is 0 % and the count reads 1 /
        // 1.
        QCOMPARE(text(&window, "lbImage"), QStringLiteral("Processing Image: "));
        QCOMPARE(text(&window, "lblPercentage"), QStringLiteral("0 %"));
        QCOMPARE(text(&window, "lblTotalProcess"), QStringLiteral("1 / 1"));
    }
};

QTEST_MAIN(ProcessWindowTest)
#include "test_process_window.moc"
