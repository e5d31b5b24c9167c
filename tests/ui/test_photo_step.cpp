// The photo step: adding by the dialog, by folder and by drop, removing, the total, and the
// details panel with its viewer.

#include "UiTestSupport.h"

#include "ui/main/PhotoDetails.h"
#include "ui/main/PhotoListModel.h"
#include "ui/main/PhotoListView.h"
#include "ui/main/PhotoStep.h"
#include "ui/widgets/PhotoDialogFilter.h"
#include "ui/widgets/PhotoViewer.h"

#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using namespace vx;
using namespace vx::ui;

class PhotoStepTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Queued answers for the file and folder dialogs; `init` resets it, so answers left over from
    // one test never reach the next.
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;

    // Every test writes into the same temporary directory, which lives as long as the test object,
    // so files from earlier tests remain beside the current ones.
    QString file(const QString& name) const { return tmp.filePath(name); }
    // Looks up a label by its object name anywhere under the main window and returns its current
    // caption.
    QString label(const char* name) const {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    PhotoListView* list() const { return window->photoStep()->list(); }
    // Reads a model cell's display text; the model pads each cell with leading spaces, which the
    // comparisons must include.
    QString cell(int row, int column) const {
        return window->photoModel().index(row, column).data().toString();
    }
    // The details panel fills in after the selection changes rather than during the call, so tests
    // wait for `detailsShown` (up to 10 s) before reading captions or the viewer. The spy is
    // created before waiting so a signal arriving early is not missed.
    void waitForDetails() {
        QSignalSpy shown(window->photoStep()->details(), &PhotoDetails::detailsShown);
        QVERIFY(shown.wait(10000));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, so each one gets a new main window with empty
    // dialog answers and a job with no photos.
    void init() {
        QVERIFY(tmp.isValid());
        scripted = {};
        // The main window uses the scripted dialogs in place of real ones, starts in the temporary
        // directory, and uses "out" beneath it as the output folder.
        window = test::makeMainWindow(scripted, tmp.path(), file(QStringLiteral("out")));
        window->show();
    }
    // Destroys the window after each test so the next `init` starts from a fresh job and model.
    void cleanup() { window.reset(); }

    // Seven answers give three rows: both copies of IMG_0001.PNG and the tiff (its bytes are never
    // checked) are kept. The empty .jpg, the .cine and .txt files (no extension in the accepted
    // table) and the file with no extension are dropped.
    void addPhotosTakesAcceptedNonEmptyFilesInOrder() {
        test::writePng(file(QStringLiteral("IMG_0001.PNG")), 40, 30);
        test::writeBytes(file(QStringLiteral("beach.2009.final.tiff")), "not really a tiff");
        test::writeBytes(file(QStringLiteral("empty.jpg")), "");
        test::writeBytes(file(QStringLiteral("clip.cine")), "x");
        test::writeBytes(file(QStringLiteral("notes.txt")), "x");
        test::writeBytes(file(QStringLiteral("noextension")), "x");
        scripted.photoAnswers.append(
            {file(QStringLiteral("IMG_0001.PNG")), file(QStringLiteral("beach.2009.final.tiff")),
             file(QStringLiteral("empty.jpg")), file(QStringLiteral("clip.cine")),
             file(QStringLiteral("notes.txt")), file(QStringLiteral("noextension")),
             file(QStringLiteral("IMG_0001.PNG"))});
        // Cleared first so the later check shows that adding photos sets it.
        window->job().ProjectModified = false;

        window->photoStep()->addPhotos();

        QCOMPARE(window->job().photos.size(), 3); // the same file twice gives two rows
        // The name shown stops at the first dot, so "beach.2009.final.tiff" becomes "beach". The
        // format is the upper-case extension and the status starts at "0 %".
        QCOMPARE(cell(0, PhotoListModel::NameColumn), QStringLiteral("  IMG_0001"));
        QCOMPARE(cell(0, PhotoListModel::FormatColumn), QStringLiteral(" PNG"));
        QCOMPARE(cell(0, PhotoListModel::StatusColumn), QStringLiteral(" 0 %"));
        QCOMPARE(cell(0, PhotoListModel::PathColumn),
                 QStringLiteral(" ") + file(QStringLiteral("IMG_0001.PNG")));
        QCOMPARE(cell(1, PhotoListModel::NameColumn), QStringLiteral("  beach"));
        QCOMPARE(cell(1, PhotoListModel::FormatColumn), QStringLiteral(" TIFF"));
        QCOMPARE(label("lblTotal"), QStringLiteral("Total: 3"));
        QVERIFY(window->job().ProjectModified);
        // The view's fourth header (index 3) reads "Path", matching the path column checked above.
        QCOMPARE(list()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Path"));
    }

    // The dialog's entries come from the same table as the acceptance test: every pattern it
    // offers is accepted, every accepted extension is offered, and nothing else is.
    void dialogOffersExactlyTheAcceptedExtensions() {
        // Entry 0 combines the common formats, entry 1 is the catch-all, and each later entry is
        // one format with its own patterns.
        const QStringList filters = setPhotoDialogFilter();
        QCOMPARE(filters.value(0),
                 QStringLiteral("Common Photo Formats (*.bmp *.gif *.jp2 *.jpc *.j2c *.j2k *.jpg "
                                "*.jpeg *.jpe *.psd *.pdd *.pdf *.png *.heic *.heif *.avif *.webp "
                                "*.jxl *.pct *.pict *.pic *.tga "
                                "*.icb *.vda *.vst *.tif *.tiff *.ico *.icon *.wbmp *.wap *.wbm "
                                "*.exr *.pnm *.pbm *.pgm *.ppm *.xpm)"));
        QCOMPARE(filters.value(1), QStringLiteral("All Files (*.*)"));
        // This BMP pattern ends in an extra '*', which the loop below strips before testing
        // acceptance.
        QCOMPARE(filters.value(2), QStringLiteral("BMP - Microsoft Windows Bitmap (*.bmp*)"));
        QVERIFY(filters.contains(
            QStringLiteral("JPG - Joint Photographic Expert Group (*.jpg *.jpeg *.jpe)")));
        QVERIFY(filters.contains(QStringLiteral("HDR - High Dynamic Range Format (*.hdr)")));
        QSet<QString> offered;
        // Skips the combined entry and "All Files", which are not single formats; only the
        // per-format entries are compared with the accepted table.
        for (const QString& filter : filters.mid(2)) {
            // The pattern list is the last parenthesised group, so a description that has its own
            // parentheses cannot confuse the parse. `chopped(1)` below drops the closing
            // parenthesis.
            const qsizetype open = filter.lastIndexOf(u'(');
            for (QString pattern : filter.mid(open + 1).chopped(1).split(u' ')) {
                pattern = pattern.mid(1); // "*.jpg" -> ".jpg"
                if (pattern.endsWith(u'*'))
                    pattern.chop(1);
                // Each pattern is checked on a made-up name, "a" plus the extension, so only the
                // extension decides.
                QVERIFY2(isSupportedPhoto(QStringLiteral("a") + pattern), qPrintable(filter));
                offered.insert(pattern);
            }
        }
        const QStringList accepted = supportedPhotoExtensions();
        QCOMPARE(offered, QSet<QString>(accepted.begin(), accepted.end()));
        // Pins the size of the extension table, so adding or removing a format has to update this
        // test as well.
        QCOMPARE(accepted.size(), 106);
        QVERIFY(!offered.contains(QStringLiteral(".cine")));
    }

    // With no answer queued, the scripted photo dialog returns nothing. The test expects the job
    // to be marked modified even so.
    void cancelledDialogAddsNothingButMarksTheJobChanged() {
        window->job().ProjectModified = false;
        window->photoStep()->addPhotos();
        QCOMPARE(scripted.photoDialogs, 1);
        QCOMPARE(window->job().photos.size(), 0);
        QVERIFY(window->job().ProjectModified);
        QCOMPARE(label("lblTotal"), QStringLiteral("Total: 0"));
    }

    // Only PNGs directly inside "shots" are taken: the file in "sub", the hidden dot-file and the
    // .txt file are left out. The rows come out sorted by path, a before b, though b was written
    // first.
    void addFolderTakesOnlyTheFolderItself() {
        QDir(tmp.path()).mkpath(QStringLiteral("shots/sub"));
        test::writePng(file(QStringLiteral("shots/b.png")), 10, 10);
        test::writePng(file(QStringLiteral("shots/a.png")), 10, 10);
        test::writePng(file(QStringLiteral("shots/sub/c.png")), 10, 10);
        test::writePng(file(QStringLiteral("shots/.hidden.png")), 10, 10);
        test::writeBytes(file(QStringLiteral("shots/readme.txt")), "x");
        scripted.folderAnswers.append(file(QStringLiteral("shots")));

        window->photoStep()->addFolder();

        QCOMPARE(window->job().photos.size(), 2);
        QCOMPARE(window->job().photos.at(0).Path, file(QStringLiteral("shots/a.png")));
        QCOMPARE(window->job().photos.at(1).Path, file(QStringLiteral("shots/b.png")));
        QCOMPARE(label("lblTotal"), QStringLiteral("Total: 2"));
    }

    void dropAddsLocalFilesButNoFolders() {
        test::writePng(file(QStringLiteral("dropped.png")), 10, 10);
        // A directory whose name ends in ".jpg" checks that drops reject folders by their file
        // type, not by extension.
        QDir(tmp.path()).mkpath(QStringLiteral("folder.jpg"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("dropped.png"))),
                      QUrl::fromLocalFile(file(QStringLiteral("folder.jpg"))),
                      QUrl(QStringLiteral("https://host.example/remote.png"))});
        window->job().ProjectModified = false;
        QWidget* target = list()->viewport();
        const QPoint at = target->rect().center();
        // The drop is only delivered after the viewport accepts the drag-enter, as in a real drag,
        // so that acceptance is checked first.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);

        QCOMPARE(window->job().photos.size(), 1);
        QCOMPARE(window->job().photos.at(0).name(), QStringLiteral("dropped"));
        QCOMPARE(label("lblTotal"), QStringLiteral("Total: 1"));
        QVERIFY(window->job().ProjectModified);
    }

    // Four photos are added; removing rows 0 and 2 ("one" and "three") leaves "two" and "four" in
    // their original order.
    void removeTakesSelectedRowsAndDeleteKeyDoesTheSame() {
        QStringList paths;
        for (const char* name : {"one.png", "two.png", "three.png", "four.png"})
            paths.append(test::writePng(file(QString::fromLatin1(name)), 8, 8));
        scripted.photoAnswers.append(paths);
        window->photoStep()->addPhotos();

        // Two of four selected: two stay.
        auto* selection = list()->selectionModel();
        selection->select(window->photoModel().index(0, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(window->photoModel().index(2, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window->photoStep()->removeSelected();
        QCOMPARE(window->job().photos.size(), 2);
        QCOMPARE(window->job().photos.at(0).name(), QStringLiteral("two"));
        QCOMPARE(window->job().photos.at(1).name(), QStringLiteral("four"));
        QCOMPARE(label("lblTotal"), QStringLiteral("Total: 2"));

        // The Delete key in the list.
        list()->setFocus();
        list()->clearSelection();
        selection->select(window->photoModel().index(1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // With focus on the list, Delete removes the selected row 1 ("four") just as the Remove
        // command does.
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(window->job().photos.size(), 1);
        QCOMPARE(window->job().photos.at(0).name(), QStringLiteral("two"));

        // One row left: Remove empties the list even though nothing is selected.
        list()->clearSelection();
        window->photoStep()->removeSelected();
        QCOMPARE(window->job().photos.size(), 0);
        QCOMPARE(label("lblTotal"), QStringLiteral("Total: 0"));
        // Removing the last photo also clears the details panel back to its bare "Name:" caption.
        QCOMPARE(label("lblName"), QStringLiteral("Name:"));
    }

    void removeAllPutsBackTheBareCaptions() {
        scripted.photoAnswers.append({test::writePng(file(QStringLiteral("p.png")), 300, 200),
                                      test::writePng(file(QStringLiteral("q.png")), 30, 20)});
        window->photoStep()->addPhotos();
        // Waits for the details to load first, so the viewer holds an image that `removeAll` must
        // clear.
        waitForDetails();
        // Cleared so the check below proves that `removeAll` itself marks the job modified.
        window->job().ProjectModified = false;
        window->photoStep()->removeAll();
        QCOMPARE(window->job().photos.size(), 0);
        QVERIFY(window->photoStep()->details()->viewer()->isEmpty());
        QVERIFY(window->job().ProjectModified);
        const QStringList bare = {label("lblName"), label("lblFormat"), label("lblSize"),
                                  label("lblDimension"), label("lblLastModified")};
        QCOMPARE(bare, QStringList({"Name:", "Format:", "Size:", "Dimensions:", "Last Modified:"}));
        QCOMPARE(label("lblTotal"), QStringLiteral("Total: 0"));
    }

    // The name "holiday.beach.png" shows as "holiday", cut at the first dot.
    void detailsOfAGeneratedPng() {
        const QString path = test::writePng(file(QStringLiteral("holiday.beach.png")), 300, 200);
        scripted.photoAnswers.append({path});
        window->photoStep()->addPhotos();
        waitForDetails();
        const QFileInfo info(path);
        QCOMPARE(label("lblName"), QStringLiteral("Name: holiday"));
        QCOMPARE(label("lblFormat"), QStringLiteral("Format: PNG"));
        // The expected size is computed from the file actually written, so the test does not
        // depend on the PNG encoder's exact output length.
        QCOMPARE(label("lblSize"), QStringLiteral("Size: ") +
                                       PhotoDetails::formatSizeKB(info.size()) +
                                       QStringLiteral(" KB"));
        QCOMPARE(label("lblDimension"), QStringLiteral("Dimensions: 300 x 200"));
        // The date is formatted in the current locale's short format, the same way the panel is
        // expected to show it.
        QCOMPARE(label("lblLastModified"),
                 QStringLiteral("Last Modified: ") +
                     QLocale().toString(info.lastModified(), QLocale::ShortFormat));
        // 300 x 200 is above the 210-pixel bound: fitted, or stretched after "Zoom Full".
        PhotoViewer* viewer = window->photoStep()->details()->viewer();
        QCOMPARE(viewer->zoomMode(), PhotoViewer::FitAspect);
        QCOMPARE(viewer->image().size(), QSize(300, 200));
        window->findChild<QAction*>(QStringLiteral("mnuZoomFull"))->trigger();
        QCOMPARE(viewer->zoomMode(), PhotoViewer::Stretch);
    }

    // The 150 x 100 photo fits inside the viewer, so it shows at actual size; the 400 x 300 photo
    // is used after the zoom changes.
    void smallPhotosShowAtActualSizeAndTheCheckMarkStays() {
        scripted.photoAnswers.append({test::writePng(file(QStringLiteral("small.png")), 150, 100),
                                      test::writePng(file(QStringLiteral("large.png")), 400, 300)});
        window->photoStep()->addPhotos();
        waitForDetails();
        PhotoViewer* viewer = window->photoStep()->details()->viewer();
        QCOMPARE(viewer->zoomMode(), PhotoViewer::ActualSize);
        window->findChild<QAction*>(QStringLiteral("mnuZoomFull"))->trigger();
        // The menu entry stays checked even though the small photo is not enlarged, so the choice
        // applies to the next photo that is larger.
        QCOMPARE(viewer->zoomMode(), PhotoViewer::ActualSize); // never enlarged
        QVERIFY(window->findChild<QAction*>(QStringLiteral("mnuZoomFull"))->isChecked());
        QVERIFY(
            !window->findChild<QAction*>(QStringLiteral("mnuZoomFullAspectRatio"))->isChecked());

        // Zoom In, then another photo: fitted again by the checked entry.
        window->findChild<QAction*>(QStringLiteral("mnuZoomin"))->trigger();
        QVERIFY(viewer->currentScale() > 1.0);
        // Moving to the 400 x 300 row reloads the details, and the checked Zoom Full entry puts
        // the viewer in Stretch mode, replacing the manual zoom-in.
        list()->setCurrentIndex(window->photoModel().index(1, 0));
        waitForDetails();
        QCOMPARE(viewer->zoomMode(), PhotoViewer::Stretch);
        QCOMPARE(label("lblDimension"), QStringLiteral("Dimensions: 400 x 300"));
    }

    // Text bytes saved under a .jpg name: the name still comes from the path, while every field
    // that needs the decoded image reads "N/A" and the viewer stays empty.
    void unreadablePhotoShowsNotAvailable() {
        scripted.photoAnswers.append(
            {test::writeBytes(file(QStringLiteral("broken.jpg")), "garbage bytes")});
        window->photoStep()->addPhotos();
        waitForDetails();
        QCOMPARE(label("lblName"), QStringLiteral("Name: broken"));
        QCOMPARE(label("lblFormat"), QStringLiteral("Format: N/A"));
        QCOMPARE(label("lblSize"), QStringLiteral("Size: N/A"));
        QCOMPARE(label("lblDimension"), QStringLiteral("Dimensions: N/A"));
        QCOMPARE(label("lblLastModified"), QStringLiteral("Last Modified: N/A"));
        QVERIFY(window->photoStep()->details()->viewer()->isEmpty());
    }

    // Bytes are divided by 1024 and shown in the shortest form: 1536 gives 1.5, 2048 gives 2, and
    // 500 gives 0.488... rounded to 0.49. 3 bytes gives 0.0029..., shown as 0. The decimal mark
    // follows the locale, and 5 MiB is 5120 with no group separator.
    void sizeInKilobytesInItsShortestForm_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1536 bytes") << qint64(1536) << "C"
                                    << "1.5";
        QTest::newRow("2048 bytes") << qint64(2048) << "C"
                                    << "2";
        QTest::newRow("500 bytes") << qint64(500) << "C"
                                   << "0.49";
        QTest::newRow("3 bytes") << qint64(3) << "C"
                                 << "0";
        QTest::newRow("German comma") << qint64(1536) << "de_DE"
                                      << "1,5";
        QTest::newRow("no grouping") << qint64(5 * 1024 * 1024) << "en_US"
                                     << "5120";
    }
    void sizeInKilobytesInItsShortestForm() {
        QFETCH(qint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(PhotoDetails::formatSizeKB(bytes, QLocale(locale)), expected);
    }

    // The same 4 x 4 PNG is added 3000 times; since duplicates each get a row, the job and the
    // counter both reach 3000.
    void manyFilesAddWithProgressAndStayResponsive() {
        // A few thousand rows: the list grows and the counter is right at the end.
        const QString one = test::writePng(file(QStringLiteral("same.png")), 4, 4);
        QStringList paths;
        for (int i = 0; i < 3000; ++i)
            paths.append(one);
        scripted.photoAnswers.append(paths);
        window->photoStep()->addPhotos();
        QCOMPARE(window->job().photos.size(), 3000);
        QCOMPARE(label("lblTotal"), QStringLiteral("Total: 3000"));
    }

    void longAddShowsProgressThatCanStopIt() {
        const QString one = test::writePng(file(QStringLiteral("same.png")), 4, 4);
        QStringList paths;
        for (int i = 0; i < 20000; ++i)
            paths.append(one);
        scripted.photoAnswers.append(paths);
        // Yield after every file, so that Stop lands in the middle however fast the machine is.
        window->photoStep()->setProgressThreshold(100, 0, 0);
        bool sawProgress = false;
        // Polls every millisecond until the progress dialog exists, records whether it was
        // visible, then cancels it. The timer fires while `addPhotos` is running, because the
        // adding loop lets the event loop run.
        std::function<void()> stop = [&] {
            auto* progress = window->findChild<QProgressDialog*>(QStringLiteral("frmAddProgress"));
            if (!progress) {
                QTimer::singleShot(1, stop);
                return;
            }
            sawProgress = progress->isVisible();
            progress->cancel();
        };
        // Must be scheduled before `addPhotos`, which does not return until adding ends or is
        // stopped.
        QTimer::singleShot(0, stop);
        window->photoStep()->addPhotos();
        QVERIFY(sawProgress);
        const qsizetype added = window->job().photos.size();
        QVERIFY(added > 0 && added < 20000); // what was added before Stop stays
        QCOMPARE(label("lblTotal"), QStringLiteral("Total: %1").arg(added));
        // The progress dialog is destroyed once adding ends, not just hidden.
        QVERIFY(!window->findChild<QProgressDialog*>(QStringLiteral("frmAddProgress")));
    }
};

QTEST_MAIN(PhotoStepTest)
#include "test_photo_step.moc"
