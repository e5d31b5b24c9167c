// The filter step: the chain list with its check marks, the filter menu, removing, and the
// chain preview (photo choice, step buttons, pixels, status strip, marked rectangle).

#include "UiTestSupport.h"

#include "core/batch/SourceReader.h"
#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "platform/imaging/Pixels.h"
#include "ui/filters/ChainPreview.h"
#include "ui/filters/FilterMenu.h"
#include "ui/filters/FilterStep.h"
#include "ui/main/PhotoListModel.h"
#include "ui/widgets/PhotoViewer.h"
#include "ui/widgets/ViewerImageLoader.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vx;
using namespace vx::ui;

// Qt Test fixture for the filter step. init builds a fresh main window on step 2 before every test
// slot, and cleanup destroys it, so no chain, photo or modified flag passes from one test to the
// next. Each test drives the window through its buttons, list and photo model, and waits on
// previewShown wherever the preview rebuilds asynchronously.
class FilterStepTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Scripted answers for the window's dialogs. They are reset to an empty value in init before
    // the new window is built from them.
    test::ScriptedDialogs scripted;
    // Owned here and reset in cleanup, so any child pointer found during a test is no longer valid
    // once that test ends.
    std::unique_ptr<MainWindow> window;

    QString file(const QString& name) const { return tmp.filePath(name); }
    // Looked up by type on every call instead of being cached, so the helpers always reach the
    // children of the window built in the current init.
    FilterStep* step() const { return window->findChild<FilterStep*>(); }
    ChainPreview* preview() const { return window->findChild<ChainPreview*>(); }
    QListWidget* list() const { return step()->filterList(); }
    // Finds a tool button by its object name. The result is null when no child has that name.
    QToolButton* button(const char* name) const {
        return window->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // Text of the status strip label. A rebuild replaces the step caption with a progress message,
    // and these tests check that the caption comes back afterwards.
    QString status() const {
        return window->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
    }

    // Adds photos to the job as the photo step does and waits for the preview of the first.
    void addPhotos(const QStringList& paths) {
        // The spy is created before any record is added, so a previewShown emitted while the
        // photos are being added is still caught.
        QSignalSpy shown(preview(), &ChainPreview::previewShown);
        for (const QString& p : paths)
            window->photoModel().addRecord(PhotoItem::fromPath(p));
        // Waits up to 20 seconds. A failing QVERIFY inside this void helper returns only from the
        // helper, not from the calling test.
        QVERIFY(shown.wait(20000));
    }
    // Writes the chain straight into the job, without going through the menu or the editor.
    // refreshFromJob then redraws the list, setting each check mark from the item's enabled flag.
    // Callers that need the new picture also call updateFilterPreview.
    void setChain(const QList<FilterItem>& chain) {
        window->job().filters = chain;
        step()->refreshFromJob();
    }
    // Runs change with a spy already listening and reports whether previewShown arrived within 20
    // seconds. False means no rebuild started, or it did not finish in time.
    bool rebuild(const std::function<void()>& change) {
        QSignalSpy shown(preview(), &ChainPreview::previewShown);
        change();
        return shown.wait(20000);
    }
    // What the batch makes of page 1 of the photo with this chain, as the viewer shows it.
    QImage batchPicture(const QString& path, const QList<FilterItem>& chain,
                        std::optional<QRect> region = {}) {
        // A photo that cannot be loaded gives a null QImage.
        auto image = LoadSourcePhoto(path, 1, false);
        if (!image)
            return {};
        // The context carries the photo path and the optional region that limits the effects,
        // matching what the marked-rectangle test passes to the preview.
        ChainContext context;
        context.sourcePhotoPath = path;
        context.regionOfInterest = region;
        ApplyFilterChain(image.value(), chain, context);
        // The image goes through the viewer's own converter, so it can be compared pixel by pixel
        // with viewer->image().
        auto bytes = imaging::toRgba8(image.value());
        return bytes ? ViewerImageLoader::toQImage(bytes.value()) : QImage();
    }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        // Cleared before the new window is made from it, so answers scripted by one test never
        // reach the next.
        scripted = {};
        window = test::makeMainWindow(scripted, tmp.path(), file(QStringLiteral("out")));
        window->show();
        // Opens the filter step, whose caption the status strip later shows as "Step 2. Add
        // Filters".
        window->showStep(2);
    }
    void cleanup() { window.reset(); }

    // Checks the object names, titles and tooltips of both panels and of the five tool buttons.
    void theStepHoldsBothPanels() {
        QVERIFY(step()->box()->isVisible());
        QCOMPARE(step()->box()->objectName(), QStringLiteral("gbFilterSettings"));
        QCOMPARE(preview()->box()->objectName(), QStringLiteral("gbFilterPreview"));
        QCOMPARE(preview()->box()->title(), QStringLiteral("Preview"));
        QVERIFY(preview()->viewer()->isVisible());
        QCOMPARE(preview()->viewer()->objectName(), QStringLiteral("PhotoViewer2"));
        QCOMPARE(button("cmdAddFilter")->toolTip(), QStringLiteral("Add Filter"));
        QCOMPARE(button("cmdEditFilter")->toolTip(), QStringLiteral("Edit Filter"));
        QCOMPARE(button("cmdRemoveFilter")->toolTip(), QStringLiteral("Remove Filter"));
        QCOMPARE(button("cmdPreviewLeft")->toolTip(), QStringLiteral("Previous Photo"));
        QCOMPARE(button("cmdPreviewRight")->toolTip(), QStringLiteral("Next Photo"));
    }

    void theMenuHoldsTheCatalogueInItsGroups() {
        FilterMenu* menu = step()->menu();
        QCOMPARE(menu->objectName(), QStringLiteral("mnuFilter"));
        QStringList groups;
        for (QMenu* g : menu->groups())
            groups << g->objectName() + "=" + g->title();
        QCOMPARE(groups,
                 (QStringList{"mnuAnnotate=Annotate", "mnuFilter_Adjust_Color=Adjust Color",
                              "mnuFilter_Transform=Transform", "mnuFilter_Effects=Effects"}));
        // Counts the catalogue entries while checking that each one is reachable by its display
        // name and carries that name as its data.
        int items = 0;
        for (const FilterInfo& info : filterCatalogue()) {
            QAction* item = menu->itemFor(info.displayName);
            QVERIFY2(item, qPrintable(info.displayName));
            QCOMPARE(item->data().toString(), info.displayName);
            ++items;
        }
        QCOMPARE(items, 39);
        // Each row gives an item's object name, its visible caption, and the object name of the
        // submenu that must own it.
        const struct {
            const char* item;
            const char* caption;
            const char* under;
        } rows[] = {
            {"mnuFilter_RedEye", "Red Eye Correction ", "mnuFilter_Effects"},
            {"mnuFilter_Gamma", "Gamma Correction", "mnuFilter_Adjust_Color"},
            {"mnuFilter_HueSaturation", "Hue / Saturation", "mnuFilter_Adjust_Color"},
            {"mnuFilter_AddBorder", "Add Border", "mnuFilter_Border"},
            {"mnuFilter_RemoveBorder", "Remove Border", "mnuFilter_Border"},
            {"mnuFilter_HorizontalWave", "Horizontal Wave", "mnuFilter_Wave"},
            {"mnuFilter_WatermarkImage", "Watermark Image", "mnuAnnotate"},
            {"mnuFilter_Rotate", "Rotate", "mnuFilter_Transform"},
        };
        for (const auto& row : rows) {
            auto* item = menu->findChild<QAction*>(QString::fromLatin1(row.item));
            QVERIFY2(item, row.item);
            QCOMPARE(item->text(), QString::fromLatin1(row.caption));
            auto* owner = menu->findChild<QMenu*>(QString::fromLatin1(row.under));
            // Border and Wave are nested submenus, not among the four top-level groups listed
            // above, but findChild still reaches them.
            QVERIFY(owner && owner->actions().contains(item));
        }
        QCOMPARE(menu->findChild<QMenu*>(QStringLiteral("mnuFilter_Border"))->title(),
                 QStringLiteral("Border"));
        // The Red Eye caption ends in a blank while its data does not, so lookups by name depend
        // on the data, not on the text.
        QCOMPARE(menu->findChild<QAction*>(QStringLiteral("mnuFilter_RedEye"))->data().toString(),
                 QStringLiteral("Red Eye Correction"));
    }

    void addFilterEnablesTheGroupsOnlyWithPhotosAndMarksTheProjectModified() {
        QVERIFY(!window->job().ProjectModified);
        // This first click happens before any photo is added. The groups are disabled, yet
        // ProjectModified is already set, so pressing Add Filter alone marks the project.
        button("cmdAddFilter")->click();
        for (QMenu* g : step()->menu()->groups())
            QVERIFY(!g->menuAction()->isEnabled());
        QVERIFY(window->job().ProjectModified);
        // Closed so that the next click opens the menu afresh with its groups re-evaluated.
        step()->menu()->close();

        addPhotos({test::writePng(file("a.png"), 40, 30)});
        button("cmdAddFilter")->click();
        for (QMenu* g : step()->menu()->groups())
            QVERIFY(g->menuAction()->isEnabled());
        step()->menu()->close();
    }

    void aCancelledEditorAddsNothingAndDoesNotRebuild() {
        addPhotos({test::writePng(file("a.png"), 40, 30)});
        QSignalSpy shown(preview(), &ChainPreview::previewShown);
        // Whatever the editor shows, it is cancelled.
        test::answerNextModal(
            std::make_shared<test::ModalAnswer>(),
            [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }, 20);
        step()->menu()->itemFor(QStringLiteral("Blur"))->trigger();
        QVERIFY(window->job().filters.isEmpty());
        QCOMPARE(list()->count(), 0);
        // 300 ms without previewShown shows that no rebuild was started.
        QVERIFY(!shown.wait(300));
    }

    void removeTakesTheSelectedEntryFromBothListsAndTheJob() {
        addPhotos({test::writePng(file("a.png"), 40, 30)});
        // Each FilterItem holds a name, an enabled flag and a value string.
        setChain({{"Blur", true, "1"}, {"Sepia", false, "0"}, {"Rotate", true, "90"}});
        QCOMPARE(list()->count(), 3);
        QCOMPARE(list()->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(window->job().filters.at(2).value, QStringLiteral("90"));

        // Nothing selected: nothing happens.
        window->job().ProjectModified = false;
        // ProjectModified was cleared just above, so this step can show that a remove with nothing
        // selected leaves the flag untouched.
        list()->clearSelection();
        button("cmdRemoveFilter")->click();
        QCOMPARE(window->job().filters.size(), 3);
        QVERIFY(!window->job().ProjectModified);

        list()->setCurrentRow(1);
        // Removing row 1 drops Sepia from both the list and the job, and the remaining chain is
        // rebuilt.
        QVERIFY(rebuild([&] { button("cmdRemoveFilter")->click(); }));
        QCOMPARE(window->job().filters,
                 (QList<FilterItem>{{"Blur", true, "1"}, {"Rotate", true, "90"}}));
        QCOMPARE(list()->count(), 2);
        QCOMPARE(list()->item(1)->text(), QStringLiteral("Rotate"));
        QVERIFY(window->job().ProjectModified);
        // Rotated by the remaining chain.
        QCOMPARE(preview()->viewer()->sourceSize(), QSize(30, 40));

        // Removing row 0 twice takes Blur and then Rotate.
        for (int i = 0; i < 2; ++i) {
            list()->setCurrentRow(0);
            button("cmdRemoveFilter")->click();
        }
        QVERIFY(window->job().filters.isEmpty());
    }

    void aCheckMarkSwitchesTheFilterMarksTheJobModifiedAndRebuilds() {
        const QString photo = test::writePng(file("a.png"), 60, 40);
        addPhotos({photo});
        const QList<FilterItem> chain = {{"Add Border", true, "5;255"}, {"Negative", true, "0"}};
        setChain(chain);
        // Cleared so that only the check-mark change can set it again.
        window->job().ProjectModified = false;

        QVERIFY(rebuild([&] { list()->item(1)->setCheckState(Qt::Unchecked); }));
        QVERIFY(!window->job().filters[1].enabled);
        QVERIFY(window->job().ProjectModified);
        // The expected picture is the batch result of the same chain with Negative disabled.
        QCOMPARE(preview()->viewer()->image(),
                 batchPicture(photo, {chain[0], {"Negative", false, "0"}}));

        // While isSkip is set the mark still reaches the job, but no rebuild starts.
        step()->isSkip = true;
        list()->item(1)->setCheckState(Qt::Checked);
        step()->isSkip = false;
        QVERIFY(window->job().filters[1].enabled);
        // Right after the mark is set, no rebuild is in progress.
        QVERIFY(!preview()->isRebuilding());
    }

    void thePreviewEqualsTheBatchResultForTheWholeEnabledChain() {
        const QString photo = test::writePng(file("p.png"), 90, 70);
        addPhotos({photo});
        const QList<FilterItem> chain = {
            {"Rotate", true, "90"},
            {"Blur", false, "3"},
            {"Brightness", true, "30"},
            {"Watermark Image", true, ";100;LeftTop"}, // no picture: skipped
            {"Watermark Text", true, defaultFilterValue(FilterKind::WatermarkText)},
            {"Add Border", true, "3;65280"},
        };
        QVERIFY(rebuild([&] {
            // Both calls run inside rebuild, so the spy is already listening when the chain is
            // set.
            setChain(chain);
            preview()->updateFilterPreview();
        }));
        const QImage expected = batchPicture(photo, chain);
        // The 90x70 photo rotated by 90 becomes 70x90, and a 3-pixel border on every side gives
        // 76x96. Brightness and the text watermark do not change the size.
        QCOMPARE(expected.size(), QSize(76, 96));
        QCOMPARE(preview()->viewer()->image(), expected);
    }

    void theStatusStripShowsTheRebuildAndComesBackAfterIt() {
        addPhotos({test::writePng(file("a.png"), 300, 200)});
        QCOMPARE(status(), QStringLiteral("Step 2. Add Filters"));
        auto* progress = window->statusProgressBar();

        // An empty chain leaves the strip alone.
        QVERIFY(rebuild([&] { preview()->updateFilterPreview(); }));
        QVERIFY(!progress->isVisible());

        setChain({{"Blur", true, "2"}, {"Sepia", false, "0"}, {"Emboss", true, "2"}});
        QSignalSpy shown(preview(), &ChainPreview::previewShown);
        preview()->updateFilterPreview();
        QCOMPARE(status(), QStringLiteral("Updating preview..."));
        QVERIFY(progress->isVisible());
        // The maximum is 3, the count of all entries, even though Sepia is disabled.
        QCOMPARE(progress->maximum(), 3);
        QVERIFY(shown.wait(20000));
        QCOMPARE(status(), QStringLiteral("Step 2. Add Filters"));
        QVERIFY(!progress->isVisible());

        // A rebuild that replaces a running one still gives the original text back.
        preview()->updateFilterPreview();
        preview()->updateFilterPreview();
        QVERIFY(shown.wait(20000));
        // QTRY_COMPARE polls, because the caption may come back only after the signal has been
        // handled.
        QTRY_COMPARE(status(), QStringLiteral("Step 2. Add Filters"));
    }

    void thePhotoChoiceAndItsStepButtons() {
        auto* combo = preview()->photoCombo();
        // No photos: both disabled, the viewer empty.
        QCOMPARE(combo->count(), 0);
        QVERIFY(!button("cmdPreviewLeft")->isEnabled());
        QVERIFY(!button("cmdPreviewRight")->isEnabled());
        // With no photos, pressing Next must leave the viewer empty.
        button("cmdPreviewRight")->click();
        QVERIFY(preview()->viewer()->isEmpty());

        // A single photo: both disabled.
        const QString a = test::writePng(file("a.png"), 20, 10);
        addPhotos({a});
        // Each combo entry is a single blank followed by the photo path.
        QCOMPARE(combo->itemText(0), " " + a);
        QCOMPARE(window->previewPhoto(), a);
        QVERIFY(!button("cmdPreviewLeft")->isEnabled());
        QVERIFY(!button("cmdPreviewRight")->isEnabled());

        const QString b = test::writePng(file("b.png"), 30, 10);
        const QString c = test::writePng(file("c.png"), 40, 10);
        addPhotos({b, c});
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->currentIndex(), 0);
        // Each row gives the button pressed, the expected index, the expected enabled state of
        // both buttons, and the width that identifies the photo on view.
        struct Row {
            const char* press;
            int index;
            bool left;
            bool right;
            int width; // of the photo on view
        };
        // Photo widths 20, 30 and 40 identify a, b and c in the viewer.
        const Row rows[] = {
            {"cmdPreviewLeft", 0, false, true, 20}, // first: Previous does nothing
            {"cmdPreviewRight", 1, true, true, 30},  {"cmdPreviewRight", 2, true, false, 40},
            {"cmdPreviewRight", 2, true, false, 40}, // last: Next does nothing
            {"cmdPreviewLeft", 1, true, true, 30},
        };
        for (const Row& row : rows) {
            const int before = combo->currentIndex();
            QSignalSpy shown(preview(), &ChainPreview::previewShown);
            button(row.press)->click();
            if (before != row.index)
                QVERIFY(shown.wait(20000));
            QCOMPARE(combo->currentIndex(), row.index);
            QCOMPARE(button("cmdPreviewLeft")->isEnabled(), row.left);
            QCOMPARE(button("cmdPreviewRight")->isEnabled(), row.right);
            QCOMPARE(preview()->viewer()->sourceSize().width(), row.width);
        }
        // The last row leaves index 1, which is photo b.
        QCOMPARE(window->previewPhoto(), b);

        // Adding photos returns the preview to the first photo.
        addPhotos({test::writePng(file("d.png"), 50, 10)});
        // Photo d is 50 wide, yet the preview returns to index 0 and shows photo a, 20 wide.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(preview()->viewer()->sourceSize().width(), 20);

        // Remove All empties the choice and the viewer.
        window->photoModel().removeAll();
        // QTRY_COMPARE polls, because the combo empties only after the model change has been
        // processed.
        QTRY_COMPARE(combo->count(), 0);
        QVERIFY(preview()->viewer()->isEmpty());
        QCOMPARE(window->previewPhoto(), QString());
    }

    // A project may hold a relative path that begins with blanks: the preview shows that very
    // file, not the one its name without the blanks would give.
    void aPathBeginningWithBlanksIsPreviewedAsItIs() {
        const QString before = QDir::currentPath();
        // The working directory becomes the temp folder so the relative path resolves there. The
        // two files differ in width, 24 against 60, so a width of 24 proves the blanks were kept.
        QVERIFY(QDir::setCurrent(tmp.path()));
        test::writePng(file("  lead.png"), 24, 10);
        test::writePng(file("lead.png"), 60, 10);
        addPhotos({QStringLiteral("  lead.png")});
        QCOMPARE(window->previewPhoto(), QStringLiteral("  lead.png"));
        QCOMPARE(preview()->viewer()->sourceSize().width(), 24);
        QDir::setCurrent(before);
    }

    void aVanishedPhotoShowsNothingWithoutAMessage() {
        const QString gone = test::writePng(file("gone.png"), 20, 10);
        addPhotos({gone});
        QVERIFY(!preview()->viewer()->isEmpty());
        // The file is deleted after its first preview. The rebuild must end with an empty viewer
        // and no modal message.
        QFile::remove(gone);
        QVERIFY(rebuild([&] { preview()->updateFilterPreview(); }));
        QVERIFY(preview()->viewer()->isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aMarkedRectangleLimitsTheEffectsAndAClickClearsIt() {
        const QString photo = test::writePng(file("r.png"), 200, 100);
        addPhotos({photo});
        const QList<FilterItem> chain = {{"Negative", true, "0"}};
        QVERIFY(rebuild([&] {
            setChain(chain);
            preview()->updateFilterPreview();
        }));
        PhotoViewer* viewer = preview()->viewer();
        // Photo coordinates are mapped to widget points through the displayed picture rectangle.
        // If the 200-wide photo is drawn 400 wide, the scale is 2 and photo point (20,10) lands at
        // topLeft plus (40,20).
        const QRectF shown = viewer->pictureRect();
        const double scale = shown.width() / 200.0;
        const QPoint from = (shown.topLeft() + QPointF(20, 10) * scale).toPoint();
        const QPoint to = (shown.topLeft() + QPointF(120, 60) * scale).toPoint();

        QVERIFY(rebuild([&] {
            // Press, move and release form a drag from photo (20,10) to (120,60), which marks a
            // rectangle and starts a rebuild.
            QTest::mousePress(viewer, Qt::LeftButton, {}, from);
            QTest::mouseMove(viewer, to);
            QTest::mouseRelease(viewer, Qt::LeftButton, {}, to);
        }));
        QVERIFY(viewer->markedRegion().has_value());
        const QRect region = *viewer->markedRegion();
        // A tolerance of 2 pixels absorbs rounding. The right edge is expected near 119, because
        // QRect::right is left plus width minus 1 for a 100-wide rectangle starting at 20.
        QVERIFY2(qAbs(region.left() - 20) <= 2 && qAbs(region.right() - 119) <= 2,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(region.x())
                                .arg(region.y())
                                .arg(region.width())
                                .arg(region.height())));
        QCOMPARE(viewer->image(), batchPicture(photo, chain, region));
        // Point (5,5) lies outside the marked rectangle, so it keeps the unfiltered colour.
        QCOMPARE(viewer->image().pixel(5, 5), batchPicture(photo, {}).pixel(5, 5));

        // A click without dragging clears it: the whole picture is filtered again.
        QVERIFY(rebuild([&] { QTest::mouseClick(viewer, Qt::LeftButton, {}, from); }));
        QVERIFY(!viewer->markedRegion().has_value());
        QCOMPARE(viewer->image(), batchPicture(photo, chain));
    }

    // Through the real editor: OK with every filter's defaults adds the catalogue's default
    // FilterValue (a Watermark Image without a picture adds nothing).
    void everyFilterAddedWithItsDefaultsGivesTheCataloguesValue() {
        addPhotos({test::writePng(file("a.png"), 64, 48)});
        int expected = 0;
        for (const FilterInfo& info : filterCatalogue()) {
            // A fresh answer record for each filter, so seenTitle and answered reflect only that
            // filter's editor.
            auto seen = std::make_shared<test::ModalAnswer>();
            test::answerNextModal(seen, [](QWidget* modal) {
                modal->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
            // Cleared so that each trigger must set the flag again.
            window->job().ProjectModified = false;
            step()->menu()->itemFor(info.displayName)->trigger();
            QVERIFY2(seen->answered, qPrintable(info.displayName));
            QCOMPARE(seen->seenTitle, info.displayName);
            QVERIFY(window->job().ProjectModified);
            // A Watermark Image with no picture adds nothing, but its editor still opened and the
            // project is still marked modified.
            if (info.kind == FilterKind::WatermarkImage) {
                QCOMPARE(window->job().filters.size(), expected);
                continue;
            }
            ++expected;
            QCOMPARE(window->job().filters.size(), expected);
            QCOMPARE(window->job().filters.last(),
                     (FilterItem{info.displayName, true, defaultFilterValue(info.kind, 64, 48)}));
            QCOMPARE(list()->item(expected - 1)->text(), info.displayName);
            QCOMPARE(list()->item(expected - 1)->checkState(), Qt::Checked);
        }
        // The 39 catalogue entries less the skipped Watermark Image give 38.
        QCOMPARE(expected, 38);
    }

    void anEditReplacesOnlyTheSelectedValueAndRebuildsOnce() {
        addPhotos({test::writePng(file("a.png"), 64, 48)});
        setChain({{"Blur", true, "1"}, {"Blur", false, "2"}});
        list()->setCurrentRow(1);
        auto seen = std::make_shared<test::ModalAnswer>();
        test::answerNextModal(seen, [](QWidget* modal) {
            // The general slider is set to 7 and OK is pressed, so only the second Blur's value
            // changes.
            modal->findChild<QSlider*>(QStringLiteral("sldGeneral"))->setValue(7);
            modal->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        QSignalSpy shown(preview(), &ChainPreview::previewShown);
        button("cmdEditFilter")->click();
        // When editing, the editor title is the filter name prefixed with "Edit ".
        QCOMPARE(seen->seenTitle, QStringLiteral("Edit Blur"));
        QCOMPARE(window->job().filters,
                 (QList<FilterItem>{{"Blur", true, "1"}, {"Blur", false, "7"}}));
        // The check mark stays off, because the edit replaces only the value.
        QCOMPARE(list()->item(1)->checkState(), Qt::Unchecked);
        QVERIFY(shown.wait(20000));
        // After one signal, 300 ms of silence and a spy count of 1 prove the edit caused exactly
        // one rebuild.
        QVERIFY(!shown.wait(300));
        QCOMPARE(shown.size(), 1);
    }

    void aCancelledEditChangesNothingEvenForAHandEditedValue() {
        addPhotos({test::writePng(file("a.png"), 64, 48)});
        // The first value cannot be read as a number. Cancelling must still leave that text
        // exactly as it was.
        const QList<FilterItem> chain = {{"Rotate", true, "not a number"}, {"Sepia", true, "0"}};
        setChain(chain);
        list()->setCurrentRow(0);
        window->job().ProjectModified = false;
        auto seen = std::make_shared<test::ModalAnswer>();
        test::answerNextModal(seen, [](QWidget* modal) {
            modal->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
        QSignalSpy shown(preview(), &ChainPreview::previewShown);
        button("cmdEditFilter")->click();
        QVERIFY(seen->answered);
        QCOMPARE(window->job().filters, chain);
        QVERIFY(window->job().ProjectModified); // pressing Edit Filter counts as a change
        QVERIFY(!shown.wait(300));

        // Nothing selected: the editor does not open.
        list()->clearSelection();
        // With nothing selected, pressing Edit must open no modal.
        button("cmdEditFilter")->click();
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aReplacedJobIsShownAgain() {
        const QString photo = test::writePng(file("a.png"), 20, 10);
        QSignalSpy shown(preview(), &ChainPreview::previewShown);
        // Photos and filters are swapped together inside changeWholeJob. announceReplaced then
        // makes the step and the preview reload from the job.
        window->photoModel().changeWholeJob([&] {
            window->job().photos = {PhotoItem::fromPath(photo)};
            window->job().filters = {{"Blur", true, "1"}, {"Fire", false, "0"}};
        });
        window->document().announceReplaced();
        QVERIFY(shown.wait(20000));
        QCOMPARE(list()->count(), 2);
        QCOMPARE(list()->item(1)->text(), QStringLiteral("Fire"));
        // The check mark comes from the replaced job's disabled flag.
        QCOMPARE(list()->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(preview()->photoCombo()->count(), 1);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FilterStepTest)
#include "test_filter_step.moc"
