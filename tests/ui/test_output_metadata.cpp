// The Output step's metadata list: its entries, the choice it shows before one is made (the
// one the attributes box stands for), a choice surviving Save, New and Open, a project from
// before the list, and its place at 800 x 563 and maximised with no caption cut.

#include "UiTestSupport.h"

#include "core/batch/OutputMetadata.h"
#include "ui/main/PhotoStep.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace vx;
using namespace vx::ui;

// Each test slot gets a new main window from init, sized to its minimum and opened on step 3, so
// every check starts from a new project with no metadata choice; the temporary folder is shared by
// all slots of the object.
class OutputMetadataTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Queued save and open answers, passed to the window in init through setup.dialogs; init
    // empties it so answers left by one test never reach the next.
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;

    // Looked up by object name on each call because init builds a new window for every test; both
    // return null if the control is missing, which the first test checks for the list.
    QComboBox* list() const { return window->findChild<QComboBox*>("cboMetadata"); }
    QCheckBox* attributes() const { return window->findChild<QCheckBox*>("chkAttributes"); }
    // What a user's pick does: the list shows the entry and reports it as activated.
    void pick(int position) {
        // setCurrentIndex alone only changes what is shown; activated, which Qt emits only for a
        // user's pick, is emitted by hand, since the window records a choice only on a pick and
        // not when the attributes box moves the list.
        list()->setCurrentIndex(position);
        Q_EMIT list()->activated(position);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        // Clears any save and open answers a previous test left unused.
        scripted = {};
        ui::MainWindowSetup setup;
        // Settings are read from the source tree's data folder, so the test does not depend on a
        // user's own settings.
        setup.settingsFolder = QStringLiteral(VELLUMIX_SOURCE_DATA_DIR);
        setup.defaultOutputFolder = tmp.filePath("out");
        setup.dialogs = scripted.dialogs();
        window = std::make_unique<MainWindow>(std::move(setup));
        window->applySkin();
        // At the minimum size the settings box has no spare height, which listFitsAtBothSizes
        // needs for its unmaximised case.
        window->resize(window->minimumSize());
        window->show();
        window->showStep(3);
    }
    // Destroying the window here means the next init never finds controls of an old window by
    // name.
    void cleanup() { window.reset(); }

    void listFollowsTheAttributesBoxUntilAChoiceIsMade() {
        QVERIFY(list());
        auto* caption = window->findChild<QLabel*>("lblMetadata");
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("Metadata"));
        QStringList entries;
        for (int i = 0; i < list()->count(); ++i)
            entries << list()->itemText(i);
        QCOMPARE(entries, QStringList({"Remove all", "Keep all", "Keep all except location"}));

        // A reference into the live job, so later reads see each change the window makes.
        const JobSettings& s = window->job().settings;
        QCOMPARE(s.cboMetadata, metadataNotChosen);
        // With nothing chosen, the list shows what the attributes box implies: box off (the
        // default) shows 0, "Remove all"; box on shows 1, "Keep all".
        QCOMPARE(list()->currentIndex(), 0);
        attributes()->click();
        QCOMPARE(list()->currentIndex(), 1);
        // Clicking the box moved only the display; the setting is still unchosen.
        QCOMPARE(s.cboMetadata, metadataNotChosen);

        // Picking the entry shown makes it the project's own choice.
        window->job().ProjectModified = false;
        // Index 1 was already shown, but picking it still stores 1 as a real choice.
        pick(1);
        QCOMPARE(s.cboMetadata, 1);
        QVERIFY(window->job().ProjectModified);
        // Once a choice exists, clicking the box (now back off) no longer moves the list away from
        // it.
        attributes()->click();
        QCOMPARE(list()->currentIndex(), 1);
        pick(2);
        QCOMPARE(s.cboMetadata, 2);
        QCOMPARE(list()->currentIndex(), 2);
    }

    void choiceSurvivesSaveNewAndOpen() {
        pick(2);
        const QString project = tmp.filePath("metadata.vlmx");
        scripted.saveAnswers = {project};
        window->saveProject();
        QFile saved(project);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        saved.close();
        // Project files hold CRLF-ended key=value lines, and the choice is stored as its index.
        QVERIFY(text.contains("cboMetadata=2\r\n"));

        // Queues a Yes for the message box newProject raises; answered proves the box actually
        // appeared.
        auto answer = test::answerMessageBox(QMessageBox::Yes);
        window->newProject();
        QVERIFY(answer->answered);
        QCOMPARE(window->job().settings.cboMetadata, metadataNotChosen);
        // New resets both the setting and the display, which goes back to 0 because the attributes
        // box is off again.
        QCOMPARE(list()->currentIndex(), 0);

        scripted.openAnswers = {project};
        window->openProject();
        QCOMPARE(window->job().settings.cboMetadata, 2);
        QCOMPARE(list()->currentIndex(), 2);

        // A project from before the list: no key, the attributes box checked.
        QByteArray old = text;
        // Builds an older project from the saved text: the key is dropped and the attributes box
        // is turned on, which relies on the text holding "chkAttributes=0".
        old.replace("cboMetadata=2\r\n", "");
        old.replace("chkAttributes=0", "chkAttributes=1");
        const QString oldProject = tmp.filePath("old.vlmx");
        QFile f(oldProject);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        scripted.openAnswers = {oldProject};
        window->openProject();
        QCOMPARE(window->job().settings.cboMetadata, metadataNotChosen);
        QVERIFY(window->job().settings.chkAttributes);
        // With no key the display comes from the attributes box: checked, so 1.
        QCOMPARE(list()->currentIndex(), 1);
        // Opening such a project does not count as a change to it.
        QVERIFY(!window->job().ProjectModified);

        // Saved again without a choice, it stays without one.
        const QString resaved = tmp.filePath("resaved.vlmx");
        scripted.saveAnswers = {resaved};
        window->saveProjectAs();
        QFile again(resaved);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // An unchosen list is written as an empty value rather than as an index.
        QVERIFY(again.readAll().contains("cboMetadata=\r\n"));
    }

    void listFitsAtBothSizes() {
        for (const bool maximised : {false, true}) {
            if (maximised)
                test::maximise(window.get());
            // Lets the window lay out again after maximising before any size is measured.
            QApplication::processEvents();
            // Every control of the settings box whole, in width and height (the box has no
            // height to spare at 800 x 563), and inside the step.
            auto* settings = window->findChild<QWidget*>("fraSettings");

            QVERIFY(list()->isVisible());
            for (QWidget* w : settings->findChildren<QWidget*>()) {
                // Unnamed widgets, such as a combo box's internal children, are skipped.
                if (!w->isVisible() || w->objectName().isEmpty())
                    continue;
                const QSize hint = w->minimumSizeHint();
                QVERIFY2(w->width() >= hint.width() && w->height() >= hint.height(),
                         qPrintable(QStringLiteral("%1 is cut: %2 x %3 < %4 x %5")
                                        .arg(w->objectName())
                                        .arg(w->width())
                                        .arg(w->height())
                                        .arg(hint.width())
                                        .arg(hint.height())));
                // The control's rectangle in the output step's coordinates; it must lie wholly
                // inside the step.
                const QRect inStep(w->mapTo(window->outputStepPlace(), QPoint(0, 0)), w->size());
                QVERIFY(window->outputStepPlace()->rect().contains(inStep));
                for (QWidget* other : settings->findChildren<QWidget*>()) {
                    // Only siblings are compared, because geometry() is relative to the parent and
                    // rectangles of widgets with different parents cannot be compared.
                    if (other != w && other->isVisible() && !other->objectName().isEmpty() &&
                        other->parentWidget() == w->parentWidget())
                        QVERIFY2(!w->geometry().intersects(other->geometry()),
                                 qPrintable(w->objectName() + " overlaps " + other->objectName()));
                }
            }
            // "Keep all except location" is the longest entry, so the screenshot shows the widest
            // caption.
            pick(2);
            test::screenshot(window.get(), maximised ? QStringLiteral("output-metadata-maximised")
                                                     : QStringLiteral("output-metadata-800x563"));
        }
    }
};

int main(int argc, char** argv) {
    // The QApplication must exist before any widget is built; qExec then runs the private slots in
    // order, with init and cleanup around each.
    QApplication app(argc, argv);
    OutputMetadataTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_output_metadata.moc"
