// The main window's layout at its minimum size and maximised, with the program's skin; the
// batch window and the overwrite question over it. With VELLUMIX_SCREENSHOT_DIR set, every
// state is also saved as a picture (docs/screenshots is made this way, under Xvfb).

#include "UiTestSupport.h"

#include "ui/batch/OverwriteDialog.h"
#include "ui/batch/ProcessWindow.h"
#include "ui/filters/ChainPreview.h"
#include "ui/filters/FilterStep.h"
#include "ui/main/PhotoDetails.h"
#include "ui/main/PhotoListView.h"
#include "ui/main/PhotoStep.h"
#include "ui/widgets/PhotoViewer.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vx;
using namespace vx::ui;

namespace {

// The program's fixed files, as installed from the source tree's data folder.
const QString sourceData = QStringLiteral(VELLUMIX_SOURCE_DATA_DIR);

// Both completion actions are left empty, so a finished run neither opens the output folder nor
// plays a sound. init hands this object to the window through setCompletionActions.
struct NoActions : BatchCompletionActions {
    void openOutputFolder(const QString&) override {}
    void playNotifySound() override {}
};

// Fills a w x h picture with a gradient and saves it as PNG. The hue grows by up to 60 degrees
// across the width, wrapping at 360. Saturation rises from 90 and value falls from 230 down the
// height. For example, hue 50 at x = w/2 gives 80. The path is returned so that calls can be
// collected straight into the photo list.
QString writePhoto(const QString& path, int w, int h, int hue) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(
                x, y,
                QColor::fromHsv((hue + x * 60 / w) % 360, 90 + y * 120 / h, 230 - y * 80 / h)
                    .rgb());
    image.save(path, "PNG");
    return path;
}

} // namespace

// Each test starts from a window at its minimum size, with the program's skin and five generated
// photos. It measures named widgets there and again after maximising, and checks which regions
// grow, which keep their width and which stay put.
class LayoutTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;
    NoActions noActions;

    // Maps the widget's top-left corner into window coordinates, so rectangles from different
    // nested layouts compare on one axis. The name must match a child of the window.
    QRect placeOf(const char* name) const {
        auto* w = window->findChild<QWidget*>(QString::fromLatin1(name));
        return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
    }
    // The 40-pixel slack counts a window already within 40 px of the screen width as maximised.
    // For example, offscreen the 800 x 600 screen is replaced by 1280 x 800, and an 800-wide
    // window is below 1240, so it is given the full rectangle. The final wait lets the new size
    // reach the layouts before anything is measured.
    void maximise() {
        window->showMaximized();
        // Lets the maximise request take effect before the width is read below.
        QApplication::processEvents();
        // Without a window manager nothing maximises: take the screen's size by hand (the
        // offscreen platform's screen is only 800 x 600: use a common laptop size there).
        QRect screen = window->screen()->availableGeometry();
        if (screen.width() < 1024)
            screen = QRect(0, 0, 1280, 800);
        if (window->width() < screen.width() - 40)
            window->setGeometry(screen);
        QTest::qWait(50);
    }

private Q_SLOTS:
    // init applies the skin from the source data folder, so the skin file must be there before any
    // test runs.
    void initTestCase() {
        QVERIFY(tmp.isValid());
        QVERIFY(QFileInfo(sourceData + QStringLiteral("/Vista.skin")).isFile());
    }

    // settingsFolder points at the source data folder so applySkin finds Vista.skin. A short
    // process start delay keeps the batch run quick.
    void init() {
        scripted = {};
        ui::MainWindowSetup setup;
        setup.settingsFolder = sourceData;
        setup.defaultOutputFolder = tmp.filePath(QStringLiteral("out"));
        setup.dialogs = scripted.dialogs();
        window = std::make_unique<MainWindow>(std::move(setup));
        window->setProcessStartDelay(10);
        window->setCompletionActions(&noActions);
        window->applySkin();
        // Each test begins at exactly the minimum size, which the first test compares against.
        window->resize(window->minimumSize());
        window->show();
        QStringList photos;
        const char* names[] = {"harbour.png", "lighthouse.png", "dunes.png", "sunset.png",
                               "pier.png"};
        // The photos grow by 40 px in width and 50 degrees in hue. For example, i = 4 gives
        // pier.png at 640 x 320 with hue 200.
        for (int i = 0; i < 5; ++i)
            photos.append(
                writePhoto(tmp.filePath(QString::fromLatin1(names[i])), 480 + i * 40, 320, i * 50));
        scripted.photoAnswers.append(photos);
        window->photoStep()->addPhotos();
        // Waits up to 5 seconds for the details pane to report it has shown. The result is not
        // checked, so a missing signal only costs time.
        QSignalSpy shown(window->photoStep()->details(), &PhotoDetails::detailsShown);
        shown.wait(5000);
    }
    void cleanup() { window.reset(); }

    void minimumSizeAndMaximisedKeepTheRegions() {
        QCOMPARE(window->size(), window->minimumSize());
        const QRect list = placeOf("lvPhoto");
        const QRect preview = placeOf("gbPreview");
        const QRect photoButton = placeOf("cmdPhoto");
        const QRect process = placeOf("cmdProcessNow");
        QVERIFY(list.width() >= 330); // about 5295 twips at the minimum
        QVERIFY(preview.left() > list.right());
        // Pictures of all three steps are taken at the minimum size. Step 1 is then shown again,
        // so the photo list is the visible panel when the window is maximised and measured.
        for (int step : {1, 2, 3}) {
            window->showStep(step);
            test::screenshot(window.get(), QStringLiteral("main-step%1-800x563").arg(step));
        }
        window->showStep(1);

        maximise();
        QVERIFY(window->width() > 800);
        const QRect wideList = placeOf("lvPhoto");
        QVERIFY(wideList.width() > list.width());
        QVERIFY(wideList.height() >= list.height());
        QCOMPARE(placeOf("gbPreview").width(), preview.width()); // the right column keeps its width
        QVERIFY(placeOf("gbPreview").left() > preview.left());   // and moves right
        QCOMPARE(placeOf("cmdPhoto"), photoButton);              // the wizard buttons stay
        QVERIFY(placeOf("cmdProcessNow").top() >= process.top());
        for (int step : {1, 2, 3}) {
            window->showStep(step);
            test::screenshot(window.get(), QStringLiteral("main-step%1-maximised").arg(step));
        }
        window->showStep(1);
    }

    // The chain is set on the job directly. One entry is disabled, and "Add Border" appears twice.
    // Row 3 (the watermark) is selected before the preview is asked for, and the test waits up to
    // 20 seconds for it.
    void filterStepWithAChainAndItsPreview() {
        auto* preview = window->findChild<ChainPreview*>();
        auto* step = window->findChild<FilterStep*>();
        QVERIFY(preview && step);
        window->showStep(2);
        window->job().filters = {
            {"Brightness", true, "15"},
            {"Hue / Saturation", true, "8;60;50"},
            {"Blur", false, "2"},
            {"Watermark Text", true,
             "Harbour 2026;DejaVu Sans;36;True;False;16777215;1;CenterBottom;0;14"},
            {"Add Border", true, "12;16777215"},
            {"Add Border", true, "2;0"},
        };
        // The job's filters were replaced behind the step's back, so the step must reread them
        // before a row can be selected.
        step->refreshFromJob();
        step->filterList()->setCurrentRow(3);
        // The spy exists before updateFilterPreview runs, so an emission during the call is not
        // missed.
        QSignalSpy shown(preview, &ChainPreview::previewShown);
        preview->updateFilterPreview();
        QVERIFY(shown.wait(20000));
        QVERIFY(!preview->viewer()->isEmpty());
        test::screenshot(window.get(), QStringLiteral("main-filters-800x563"));
        const QRect settings = placeOf("gbFilterSettings");
        const QRect chainPreview = placeOf("gbFilterPreview");
        // The failure message gives the settings box's left and width, then the preview's left and
        // width, to show how the two overlap.
        QVERIFY2(chainPreview.left() > settings.right(),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(settings.left())
                                .arg(settings.width())
                                .arg(chainPreview.left())
                                .arg(chainPreview.width())));
        // The viewer named PhotoViewer2 needs at least 150 px of height at the minimum size, and
        // more once maximised.
        QVERIFY(placeOf("PhotoViewer2").height() >= 150);

        maximise();
        QCOMPARE(placeOf("gbFilterSettings").width(), settings.width()); // the list keeps its width
        QVERIFY(placeOf("gbFilterPreview").width() > chainPreview.width()); // the preview grows
        QVERIFY(placeOf("PhotoViewer2").height() > 150);
        test::screenshot(window.get(), QStringLiteral("main-filters-maximised"));
    }

    // An older out/dunes.jpg is written first, so with chkOverwrite set the run is expected to
    // meet it and ask the overwrite question.
    void batchWindowDuringAndAfterARunAndTheOverwriteQuestion() {
        QDir().mkpath(tmp.filePath(QStringLiteral("out")));
        test::writeBytes(tmp.filePath(QStringLiteral("out/dunes.jpg")), "older output");
        window->job().settings.chkOverwrite = true;
        bool sawRunning = false;
        bool sawQuestion = false;
        bool sawDone = false;
        // click() on cmdProcess only returns once the modal windows are closed, so this function
        // polls every 5 ms from timers. It answers the question with Yes, takes the pictures, and
        // closes the finished batch window.
        std::function<void()> drive = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* question = qobject_cast<OverwriteDialog*>(modal)) {
                sawQuestion = true;
                test::screenshot(question->parentWidget()->window(),
                                 QStringLiteral("batch-question-behind"));
                test::screenshot(question, QStringLiteral("overwrite-question"));
                question->findChild<QPushButton*>(QStringLiteral("cmdYes"))->click();
            } else if (auto* process = qobject_cast<ProcessWindow*>(modal)) {
                auto* image = process->findChild<QLabel*>(QStringLiteral("lbImage"));
                // The image label shows only its prefix until a photo is named. The first poll
                // that sees more takes the "running" picture, and sawRunning keeps it to one
                // picture.
                if (!sawRunning && image->text() != QStringLiteral("Processing Image: ")) {
                    sawRunning = true;
                    test::screenshot(process, QStringLiteral("batch-running"));
                }
                if (process->isFinished()) {
                    sawDone = true;
                    test::screenshot(process, QStringLiteral("batch-done"));
                    test::screenshot(window.get(), QStringLiteral("main-after-run"));
                    // Clicking Cancel on a finished window closes it. Returning here without
                    // re-arming ends the polling.
                    process->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
                    return;
                }
            }
            QTimer::singleShot(5, drive);
        };
        QTimer::singleShot(5, drive);
        // Blocks in the modal loop while drive answers.
        window->findChild<QToolButton*>(QStringLiteral("cmdProcess"))->click();
        QVERIFY(sawRunning);
        QVERIFY(sawQuestion);
        QVERIFY(sawDone);
        // After the run, every photo's status reads "100 %", including dunes, whose output existed
        // before.
        for (const PhotoItem& photo : window->job().photos)
            QCOMPARE(photo.statusText(), QStringLiteral("100 %"));
    }
};

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
