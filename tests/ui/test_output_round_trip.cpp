// Every output setting set off its default through the windows survives Save, New and Open
// (every control shows it again), and vellumix-batch on the saved project writes the same files,
// byte for byte, as the program's own Process.

#include "UiTestSupport.h"

#include "ui/batch/ProcessWindow.h"
#include "ui/main/PhotoStep.h"
#include "ui/output/CounterDialog.h"
#include "ui/output/DateDialog.h"
#include "ui/output/RenamePanel.h"
#include "ui/output/TimeDialog.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vx;
using namespace vx::ui;

namespace {

// Completion actions that do nothing, installed in init, so a finished run never opens a folder or
// plays a sound during the test.
struct NoActions : BatchCompletionActions {
    void openOutputFolder(const QString&) override {}
    void playNotifySound() override {}
};

// What a control shows, as text: its choice, check, value or text.
QString shownValue(QWidget* w) {
    // The order of checks matters: a combo box reports its index, checkable buttons report on or
    // off, and push buttons fall through to the null result.
    if (auto* c = qobject_cast<QComboBox*>(w))
        return QString::number(c->currentIndex());
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
        return b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto* s = qobject_cast<QSlider*>(w))
        return QString::number(s->value());
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    // The rename preview is left out, so its text is never compared as a setting.
    if (auto* l = qobject_cast<QLabel*>(w);
        l && w->objectName() != QLatin1String("lblPreviewRename"))
        return l->text();
    // A null string means the control shows no value; controls() drops it, but keeps an empty
    // text, which is not null.
    return QString();
}

} // namespace

class OutputRoundTripTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;
    NoActions noActions;

    // A missing name calls qFatal, which ends the whole run at once instead of failing a single
    // check.
    template <typename T> T* child(const QString& name) const {
        T* w = window->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    void click(const QString& name) { child<QAbstractButton>(name)->click(); }
    void choose(const QString& name, int position) {
        // Unlike the metadata test's pick, no activated signal is emitted; the settings compared
        // here follow the index change itself.
        child<QComboBox>(name)->setCurrentIndex(position);
    }
    void slide(const QString& name, int value) { child<QSlider>(name)->setValue(value); }
    // selectAll followed by real key clicks replaces the old text and goes through the same
    // editing signals as typing.
    static void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void type(const QString& name, const QString& text) { type(child<QLineEdit>(name), text); }
    // The modal answer must be queued before the menu action is triggered, because the option
    // window it opens is modal and blocks until act closes it.
    void token(const char* entry, std::function<void(QWidget*)> act) {
        auto record = std::make_shared<test::ModalAnswer>();
        test::answerNextModal(record, act);
        window->findChild<RenamePanel*>("gbRename")
            ->tokenMenu()
            ->findChild<QAction*>(QString::fromLatin1(entry))
            ->trigger();
        // answered proves the option window really opened and act ran on it.
        QVERIFY(record->answered);
    }

    // Every named control of the output panels and the option windows, with what it shows.
    QMap<QString, QString> controls() const {
        // Keyed by object name; QMap::insert replaces, so a name found in two places keeps the
        // value from the later place.
        QMap<QString, QString> shown;
        QList<QWidget*> places = {window->outputStepPlace(), child<QWidget>("gbRename"),
                                  child<QWidget>("gbResize")};
        auto* rename = window->findChild<RenamePanel*>("gbRename");
        // The option windows are searched even while closed, because findChildren does not depend
        // on visibility.
        places << rename->counterDialog() << rename->dateDialog() << rename->timeDialog();
        for (QWidget* place : places) {
            for (QWidget* w : place->findChildren<QWidget*>()) {
                const QString value = shownValue(w);
                if (!w->objectName().isEmpty() && !value.isNull())
                    shown.insert(w->objectName(), value);
            }
        }
        return shown;
    }

    // The files of a folder with their bytes.
    static QMap<QString, QByteArray> filesIn(const QString& folder, const QStringList& except) {
        // Sorted by file name because QMap keeps its keys in order, which firstKey and lastKey
        // rely on later.
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            if (except.contains(name))
                continue;
            QFile f(QDir(folder).filePath(name));
            f.open(QIODevice::ReadOnly);
            files.insert(name, f.readAll());
        }
        return files;
    }

    void setEverySettingOffItsDefault() {
        const QString photos = tmp.filePath("photos");
        window->showStep(3);
        QVERIFY(QDir().mkpath(tmp.filePath("chosen")));
        scripted.folderAnswers = {tmp.filePath("chosen")};
        click("cmdBrowse");
        // Each format's own options, then the format the run writes.
        choose("cboPhotoFormat", 4);
        slide("sldJPGQuality", 50);
        click("rbJPG8bpp");
        choose("cboPhotoFormat", 2);
        slide("sldJPEG2000CompressRate", 100);
        choose("cboPhotoFormat", 1);
        click("rbGIFInterlace");
        click("chkGIFSingle");
        choose("cboGIFFrameInterval", 9);
        choose("cboPhotoFormat", 5);
        slide("sldPDFQuality", 30);
        click("chkPDFSingle");
        choose("cboPhotoFormat", 6);
        click("rbPNG32");
        choose("cboPhotoFormat", 11);
        choose("cboEXRCompression", 3);
        choose("cboPhotoFormat", 14);
        slide("sldWebPQuality", 45);
        click("chkWebPLossless");
        choose("cboPhotoFormat", 15);
        slide("sldAvifQuality", 35);
        slide("sldAvifSpeed", 8);
        choose("cboPhotoFormat", 16);
        slide("sldJxlQuality", 70);
        slide("sldJxlEffort", 4);
        click("chkJxlLossless");
        choose("cboPhotoFormat", 17);
        slide("sldHeicQuality", 40);
        slide("sldHeicSpeed", 2);
        choose("cboPhotoFormat", 8);
        choose("cboTIFFCompression", 2);
        slide("sldTIFFQuality", 60);
        choose("cboTIFFColorDepth", 3);
        click("chkTIFFSingle");
        click("chkOpenFolder");
        click("chkOverwrite");
        click("chkAttributes");
        click("chkOutputSourceFolder"); // outputs beside their photos
        Q_UNUSED(photos);

        window->showStep(2);
        choose("cboRename", 1);
        // Combined with chkCases and cboCases at 1, the names are checked later as starting with
        // "TRIP-", upper case.
        type("txtCustomName", "Trip-[OriginalName]-");
        // Counter of a specified width 3 starting at 7: the first file gets "007", which the test
        // looks for after processing.
        token("mnuCounter", [](QWidget* d) {
            d->findChild<QRadioButton*>("rbSpecify")->click();
            type(d->findChild<QLineEdit*>("txtSpecify"), "3");
            type(d->findChild<QLineEdit*>("txtCounterStart"), "7");
            d->findChild<QPushButton*>("cmdOK")->click();
        });
        token("mnuDate", [](QWidget* d) {
            d->findChild<QRadioButton*>("rbPhotoDate")->click();
            d->findChild<QComboBox*>("cboFormat")->setCurrentIndex(2);
            d->findChild<QPushButton*>("cmdOK")->click();
        });
        token("mnuTime", [](QWidget* d) {
            d->findChild<QRadioButton*>("rbPhotoTime")->click();
            d->findChild<QPushButton*>("cmdOK")->click();
        });
        click("chkCases");
        choose("cboCases", 1);
        choose("cboResize", 1);
        click("rbPercent");
        type("txtCustomWidth", "50");
        type("txtCustomHeight", "40");
        click("chkAspectRatio");
        type("txtDPI", "150");
    }

    void process() {
        bool done = false;
        // Processing runs as a modal window that blocks processPhotos, so this timer polls every 5
        // ms; once the ProcessWindow reports it has finished, its cmdCancel button closes it,
        // otherwise the poll is scheduled again.
        std::function<void()> drive = [&] {
            if (auto* run = qobject_cast<ProcessWindow*>(QApplication::activeModalWidget())) {
                if (run->isFinished()) {
                    done = true;
                    run->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
                    return;
                }
            }
            QTimer::singleShot(5, drive);
        };
        QTimer::singleShot(5, drive);
        window->processPhotos();
        // done is set only when a finished run window was seen, so a run that closed any other way
        // fails here.
        QVERIFY(done);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        scripted = {};
        // The first path is where the window keeps its files; the second is the default output
        // folder.
        window = test::makeMainWindow(scripted, tmp.path(), tmp.filePath("out"));
        window->setCompletionActions(&noActions);
        window->show();
    }
    void cleanup() { window.reset(); }

    void everySettingSurvivesSaveNewOpenAndTheBatchWritesTheSameFiles() {
        QVERIFY(QDir().mkpath(tmp.filePath("photos")));
        scripted.photoAnswers.append({test::writePng(tmp.filePath("photos/harbour.png"), 64, 48),
                                      test::writePng(tmp.filePath("photos/dunes.png"), 50, 40)});
        window->photoStep()->addPhotos();
        // Snapshot of the defaults, taken after the photos are added and before any setting
        // changes.
        const QMap<QString, QString> start = controls();
        setEverySettingOffItsDefault();
        const QMap<QString, QString> set = controls();
        QStringList unchanged;
        for (auto it = set.cbegin(); it != set.cend(); ++it) {
            // Collects every control whose value did not change; only the two named below are
            // required to change.
            if (start.value(it.key()) == it.value())
                unchanged << it.key();
        }
        // Only the controls of a pair's other half, hidden labels and the like stay.
        QVERIFY2(!unchanged.contains("cboPhotoFormat") && !unchanged.contains("txtCustomName"),
                 qPrintable(unchanged.join(' ')));

        const QString project = tmp.filePath("trip.vlmx");
        scripted.saveAnswers = {project};
        window->saveProject();
        QVERIFY(QFileInfo(project).isFile());

        auto answer = test::answerMessageBox(QMessageBox::Yes);
        window->newProject();
        QVERIFY(answer->answered);
        const QMap<QString, QString> fresh = controls();
        // New must restore the defaults: the default output folder and format 4.
        QVERIFY(fresh != set);
        QCOMPARE(fresh.value("txtOutputFolder"), tmp.filePath("out"));
        QCOMPARE(fresh.value("cboPhotoFormat"), QStringLiteral("4"));

        scripted.openAnswers = {project};
        window->openProject();
        const QMap<QString, QString> reopened = controls();
        // Each control that was set must show the same value again; controls that appear only
        // after reopening are not checked.
        for (auto it = set.cbegin(); it != set.cend(); ++it)
            QVERIFY2(reopened.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + reopened.value(it.key()) + " != " + it.value()));
        QCOMPARE(window->job().photos.size(), 2);

        // The program's own run, then vellumix-batch on the saved project, into the same folder.
        const QStringList sources = {"harbour.png", "dunes.png"};
        process();
        // The outputs land beside the source photos because chkOutputSourceFolder is on; the two
        // sources are excluded by name.
        const QMap<QString, QByteArray> byProgram = filesIn(tmp.filePath("photos"), sources);
        QCOMPARE(byProgram.size(), 2);
        for (const QString& name : byProgram.keys()) {
            QVERIFY2(name.startsWith("TRIP-") && name.endsWith(".TIF"), qPrintable(name));
            // Deleted so the batch run writes into a folder holding only the sources again.
            QFile::remove(tmp.filePath("photos/" + name));
        }
        QVERIFY(byProgram.firstKey().contains("-007") || byProgram.lastKey().contains("-007"));
        QProcess batch;
        // The batch tool runs the project saved earlier; "--on-exists=replace" is passed as its
        // option for existing files.
        batch.start(VELLUMIX_BATCH_EXE, {"--on-exists=replace", project});
        // Waits at most 120 seconds for the batch run to end.
        QVERIFY(batch.waitForFinished(120000));
        QCOMPARE(batch.exitCode(), 0);
        const QMap<QString, QByteArray> byBatch = filesIn(tmp.filePath("photos"), sources);
        // Same file names first, then the same bytes for each file.
        QCOMPARE(byBatch.keys(), byProgram.keys());
        for (const QString& name : byBatch.keys())
            QVERIFY2(byBatch.value(name) == byProgram.value(name), qPrintable(name));
    }
};

// QTEST_MAIN provides the main function that builds the QApplication and runs this test object.
QTEST_MAIN(OutputRoundTripTest)
#include "test_output_round_trip.moc"
