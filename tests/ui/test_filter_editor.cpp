// The filter editor: every filter opened new and confirmed gives its default value, an edit of
// every panel kind comes back unchanged, Cancel changes nothing, the controls' rules (rotate
// buttons, scale and crop boxes, the refused ";"), unusable stored fields, Reset, and a preview
// that is exactly what the batch's applier makes of the loaded page. With
// VELLUMIX_SCREENSHOT_DIR set, the editor is also saved as a picture on each of its panels.

#include "UiTestSupport.h"

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "core/filters/FontLists.h"
#include "core/preview/PreviewService.h"
#include "platform/imaging/Pixels.h"
#include "ui/filters/EditorPreview.h"
#include "ui/filters/FilterEditorDialog.h"
#include "ui/filters/panels/ColorButton.h"
#include "ui/filters/panels/FilterPanel.h"
#include "ui/filters/panels/WatermarkImagePanel.h"
#include "ui/widgets/PhotoDialogFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vx;
using namespace vx::ui;

namespace {

// The shared test photo's size; defaults that depend on the photo, such as a new Crop's
// whole-photo box "0;0;64;48", are checked against these numbers.
constexpr int kPhotoWidth = 64;
constexpr int kPhotoHeight = 48;

// Looks a widget up by the object name the editor gives its controls; gives null when no child of
// that type carries the name.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Clicks a named button; a missing one records a failure and returns from this helper only, so the
// calling test carries on to its next check.
void click(QWidget* w, const char* name) {
    auto* button = child<QAbstractButton>(w, name);
    QVERIFY2(button, name);
    button->click();
}

// What the window does when a box gets or loses the focus, without depending on a window
// manager giving it the focus.
void focusIn(QWidget* w) {
    // sendEvent delivers the event at once to this one widget, so the box reacts as if tabbed
    // into, even under the offscreen platform.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &in);
}
void focusOut(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Flattens an image to RGBA8 bytes for exact pixel comparison; a failed conversion gives an empty
// vector, which is why tests check a result is non-empty before comparing.
std::vector<std::uint8_t> rgbaBytes(const imaging::Image& image) {
    auto pixels = imaging::toRgba8(image);
    return pixels ? pixels.value().bytes : std::vector<std::uint8_t>{};
}

// Font names are read from the same list the panels fill their font box from, so a stored stamp
// value naming this font reads back unchanged; "Arial" is used only when the list is empty.
QString fontAt(int position) {
    const QStringList names = fontNameList();
    return names.isEmpty() ? QStringLiteral("Arial") : names.at(position);
}

} // namespace

// Each private slot is one QtTest case, run in order; the temporary folder, photo and overlay are
// made once in initTestCase and shared by every case.
class FilterEditorTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // 64 x 48 gradient PNG that every editor previews unless a case passes its own file.
    QString photo;
    // 20 x 10 PNG whose path replaces "%1" in Watermark Image values.
    QString overlay;

    // An editor set up as the opener sets it up, with its first preview drawn.
    std::unique_ptr<FilterEditorDialog> open(const QString& name, const QString& value = {},
                                             bool editing = false, QString previewPhoto = {}) {
        // An empty argument means the shared test photo.
        if (previewPhoto.isEmpty())
            previewPhoto = photo;
        auto dialog = std::make_unique<FilterEditorDialog>();
        // The spy exists before setup starts, so a preview drawn while setUpNew or setUpExisting
        // is still running is still counted.
        QSignalSpy shown(dialog->preview(), &EditorPreview::shown);
        const bool ok = editing ? dialog->setUpExisting({name, true, value}, previewPhoto)
                                : dialog->setUpNew(name, previewPhoto);
        // Null when setup is refused or no preview is drawn within 20 s; every caller checks the
        // pointer before using it.
        if (!ok || !shown.wait(20000))
            return nullptr;
        return dialog;
    }

private Q_SLOTS:
    // Runs once before all cases; a temporary folder that cannot be made fails the whole run here.
    void initTestCase() {
        QVERIFY(tmp.isValid());
        photo =
            test::writePng(tmp.filePath(QStringLiteral("photo.png")), kPhotoWidth, kPhotoHeight);
        overlay = test::writePng(tmp.filePath(QStringLiteral("logo.png")), 20, 10);
    }

    // Opens every catalogued filter as new and presses OK untouched, so the value written must
    // equal the catalogue's default for a 64 x 48 photo.
    void everyFilterOpenedNewAndConfirmedGivesItsDefault() {
        for (const FilterInfo& info : filterCatalogue()) {
            auto dialog = open(info.displayName);
            QVERIFY2(dialog, qPrintable(info.displayName));
            QCOMPARE(dialog->windowTitle(), info.displayName);
            // The panel shown is found by the object name the catalogue lists for that filter.
            QVERIFY(dialog->findChild<FilterPanel*>(info.editorPanel));
            click(dialog.get(), "cmdOK");
            const FilterEditorOutcome outcome = dialog->outcome();
            QVERIFY(outcome.answer == EditorAnswer::Ok);
            QCOMPARE(outcome.value, defaultFilterValue(info.kind, kPhotoWidth, kPhotoHeight));
            // A new Watermark Image without a file adds nothing.
            QCOMPARE(outcome.changesChain, info.kind != FilterKind::WatermarkImage);
        }
    }

    // No wait for the preview here: setUpNew returns while the page is still being decoded.
    void okDuringTheLoadWaitsForThePhotosSize() {
        // The page is decoded off the window's thread; OK pressed before it arrives still
        // writes the whole photo as a new Crop's rectangle.
        const QString path = test::writePng(tmp.filePath(QStringLiteral("wide.png")), 900, 500);
        FilterEditorDialog dialog;
        QVERIFY(dialog.setUpNew(QStringLiteral("Crop"), path));
        // Confirms the decode is still pending, so OK really is pressed before the photo's size is
        // known.
        QVERIFY(dialog.preview()->isLoading());
        click(&dialog, "cmdOK");
        // Left, top, width and height: the whole 900 x 500 photo, so the OK handler waited for the
        // size rather than writing zeros.
        QCOMPARE(dialog.outcome().value, QStringLiteral("0;0;900;500"));

        FilterEditorDialog edit;
        QVERIFY(
            edit.setUpExisting({QStringLiteral("Crop"), true, QStringLiteral("1;2;3;4")}, path));
        click(&edit, "cmdOK");
        // An existing Crop keeps its stored box whether or not the page has arrived.
        QCOMPARE(edit.outcome().value, QStringLiteral("1;2;3;4"));
    }

    // editNew and editExisting block until the modal window closes, so each answer is scheduled
    // with answerNextModal before the call that opens the window.
    void theModalWindowAnswersItsOpener() {
        auto record = std::make_shared<test::ModalAnswer>();
        test::answerNextModal(record, [](QWidget* modal) { click(modal, "cmdOK"); });
        // Blur's default, "0", is what an untouched OK returns.
        const FilterEditorOutcome ok = FilterEditorDialog::editNew(nullptr, "Blur", photo);
        QCOMPARE(record->seenObjectName, QStringLiteral("frmPreviewFilter"));
        QCOMPARE(record->seenTitle, QStringLiteral("Blur"));
        QVERIFY(ok.answer == EditorAnswer::Ok);
        QCOMPARE(ok.value, QStringLiteral("0"));
        QVERIFY(ok.changesChain);

        // The same record is reused; the next modal window overwrites its title, object name and
        // text.
        test::answerNextModal(record, [](QWidget* modal) {
            child<QSlider>(modal, "sld100")->setValue(55);
            click(modal, "cmdCancel");
        });
        const FilterEditorOutcome cancel = FilterEditorDialog::editExisting(
            nullptr, {QStringLiteral("Brightness"), true, QStringLiteral("20")}, photo);
        QCOMPARE(record->seenTitle, QStringLiteral("Edit Brightness"));
        QVERIFY(cancel.answer == EditorAnswer::Cancel);
        QVERIFY(!cancel.changesChain);
        // The slider was moved to 55 before Cancel, yet a cancelled edit returns no value and
        // marks no change.
        QVERIFY(cancel.value.isEmpty());

        // The close box is a Cancel too.
        test::answerNextModal(record, [](QWidget* modal) { modal->close(); });
        // Closing the window by its frame gives the same Cancel answer as the button.
        QVERIFY(FilterEditorDialog::editNew(nullptr, "Sepia", photo).answer ==
                EditorAnswer::Cancel);
    }

    // Each row is a filter name and a stored value in its semicolon-separated field order; every
    // panel kind appears at least once.
    void anEditComesBackUnchanged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Stamp rows name a font from the machine's own list so that the font box can show it and
        // write it back unchanged.
        const QString font = fontAt(0);
        QTest::newRow("passes") << "Blur"
                                << "7";
        QTest::newRow("level") << "Brightness"
                               << "-35";
        QTest::newRow("soften") << "Soften"
                                << "40";
        QTest::newRow("swirl") << "Swirl"
                               << "55";
        QTest::newRow("angle") << "Rotate"
                               << "-270";
        QTest::newRow("wave") << "Vertical Wave"
                              << "12;34";
        QTest::newRow("colour balance") << "Color Balance"
                                        << "-255;0;255";
        QTest::newRow("hue") << "Hue / Saturation"
                             << "0;0;30";
        QTest::newRow("flip") << "Flip"
                              << "1;0";
        QTest::newRow("mode") << "Black and White"
                              << "3";
        QTest::newRow("border") << "Add Border"
                                << "25;16711935";
        QTest::newRow("crop") << "Crop"
                              << "5;6;30;20";
        QTest::newRow("no settings") << "Despeckle"
                                     << "0";
        QTest::newRow("text")
            << "Watermark Text"
            << QStringLiteral("Hello, world!;%1;14;True;False;65535;1;RightBottom;0;5").arg(font);
        QTest::newRow("text without anchor")
            << "Watermark Text" << QStringLiteral(";%1;96;False;True;0;0;;0;16").arg(font);
        QTest::newRow("date")
            << "Date" << QStringLiteral("0;2;%1;12;False;True;255;1;CenterBottom;0;4").arg(font);
        // "%1" is left in this row and replaced by the overlay's path in the test body.
        QTest::newRow("overlay") << "Watermark Image" << QStringLiteral("%1;50;CenterCenter");
    }
    void anEditComesBackUnchanged() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        // replace rather than arg, because most rows hold no "%1" and would be left untouched by
        // it.
        value.replace(QStringLiteral("%1"), overlay);
        auto dialog = open(name, value, true);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit ") + name);
        // Reading the value before OK shows the panel writes back exactly the fields it read, not
        // only after confirmation.
        QCOMPARE(dialog->currentValue(), value);
        click(dialog.get(), "cmdOK");
        QCOMPARE(dialog->outcome().value, value);
        QVERIFY(dialog->outcome().changesChain);
    }

    // Checks the stored fields reach the individual controls, not only the written value.
    void storedValuesShowInTheControls() {
        auto hue = open("Hue / Saturation", "0;0;30", true);
        QVERIFY(hue);
        // The third Hue / Saturation field drives the luminosity slider and its label.
        QCOMPARE(child<QSlider>(hue.get(), "sldLuminosity")->value(), 30);
        QCOMPARE(child<QLabel>(hue.get(), "lblLuminosityValue")->text(), QStringLiteral("30"));

        // Bold and italic written as "true" and "FALSE" test the case-insensitive reading of those
        // fields.
        const QString text =
            QStringLiteral("Hi;%1;14;true;FALSE;65535;1;RightBottom;0;5").arg(fontAt(0));
        auto stamp = open("Watermark Text", text, true);
        QVERIFY(stamp);
        QCOMPARE(child<QLineEdit>(stamp.get(), "txtComment")->text(), QStringLiteral("Hi"));
        QVERIFY(child<QToolButton>(stamp.get(), "cmdCommentFontBold")->isChecked());
        QVERIFY(!child<QToolButton>(stamp.get(), "cmdCommentFontItalic")->isChecked());
        QVERIFY(child<QCheckBox>(stamp.get(), "chkAntiAlias")->isChecked());
        QVERIFY(child<QToolButton>(stamp.get(), "cmdCommentRightBottom")->isChecked());
        QVERIFY(!child<QToolButton>(stamp.get(), "cmdCommentLeftTop")->isChecked());
        QCOMPARE(child<QComboBox>(stamp.get(), "cboCommentFontSize")->currentText(),
                 QStringLiteral("14"));
        // Bold and italic are written "True"/"False" whatever case they were read in.
        click(stamp.get(), "cmdCommentFontItalic");
        // Anchor buttons act as one group: pressing LeftCenter releases RightBottom, and the
        // eighth field becomes LeftCenter.
        click(stamp.get(), "cmdCommentLeftCenter");
        QCOMPARE(stamp->currentValue(),
                 QStringLiteral("Hi;%1;14;True;True;65535;1;LeftCenter;0;5").arg(fontAt(0)));

        auto crop = open("Crop", "5;6;30;20", true);
        QVERIFY(crop);
        // The label reads the size of the loaded photo.
        QCOMPARE(child<QLabel>(crop.get(), "lblCropOrignalSize")->text(),
                 QStringLiteral("Original Image Size: 64 x 48"));
        // The stored box, not the whole photo that a new Crop starts from.
        QCOMPARE(crop->currentValue(), QStringLiteral("5;6;30;20"));
    }

    // Each row gives a damaged stored value and the value the editor shows instead; for example, a
    // Rotate of 9999 opens at the slider's top, 360.
    void unusableStoredFieldsOpenOnSafeValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("level") << "Brightness"
                               << "abc"
                               << "0";
        // Numbers outside a slider's range are pulled to its nearest end rather than refused.
        QTest::newRow("beyond the slider") << "Rotate"
                                           << "9999"
                                           << "360";
        QTest::newRow("three fields") << "Color Balance"
                                      << "x;;z"
                                      << "0;0;0";
        QTest::newRow("mode") << "Black and White"
                              << "7"
                              << "0";
        QTest::newRow("border") << "Add Border"
                                << "wide;blue"
                                << "0;0";
        // Unreadable or negative left and top become 0, an unreadable width becomes the photo's
        // 64, and a height of 1 rises to 2, the same minimum the crop boxes keep.
        QTest::newRow("crop") << "Crop"
                              << "a;-4;b;1"
                              << "0;0;64;2";
        // An unreadable scale becomes 100 and an unknown anchor is written empty, while the file
        // name is kept as stored.
        QTest::newRow("overlay") << "Watermark Image"
                                 << "a.png;huge;Middle"
                                 << "a.png;100;";
        // Flip fields accept only numbers; "yes" becomes 0 while the valid second field stays 1.
        QTest::newRow("flip") << "Flip"
                              << "yes;1"
                              << "0;1";
        // An empty stored value still yields both wave fields, each 0.
        QTest::newRow("too few fields") << "Horizontal Wave"
                                        << ""
                                        << "0;0";
    }
    // Shows the repaired value without confirming it, then checks that Cancel leaves the stored
    // entry alone.
    void unusableStoredFieldsOpenOnSafeValues() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        auto dialog = open(name, stored, true);
        QVERIFY(dialog);
        QCOMPARE(dialog->currentValue(), shown);
        // Nothing is changed unless the user confirms.
        click(dialog.get(), "cmdCancel");
        QVERIFY(dialog->outcome().answer == EditorAnswer::Cancel);
        QVERIFY(!dialog->outcome().changesChain);
    }

    // A Date stamp has eleven fields; every unusable one here, including the -1 and 99 in the last
    // two, falls back to the default Date stamp's field.
    void unusableStampFieldsFallBackToTheDefaultStamp() {
        auto dialog = open("Date", "x;y;;;maybe;no;red;z;Nowhere;-1;99", true);
        QVERIFY(dialog);
        const QStringList fields = dialog->currentValue().split(QLatin1Char(';'));
        const QStringList defaults = defaultFilterValue(FilterKind::Date).split(QLatin1Char(';'));
        QCOMPARE(fields.size(), 11);
        // Field 8 is skipped because an unknown anchor presses no anchor button, and no pressed
        // anchor is written as an empty field.
        for (int f : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10})
            QCOMPARE(fields.at(f), defaults.at(f));
        QCOMPARE(fields.at(8), QString()); // no anchor pressed: written empty
    }

    // Two clockwise clicks giving 90, not 180, shows each button sets the angle to a quarter turn
    // instead of adding to it.
    void rotateButtonsSetTheAngle() {
        auto dialog = open("Rotate");
        QVERIFY(dialog);
        click(dialog.get(), "cmdRotate90CW");
        click(dialog.get(), "cmdRotate90CW");
        QCOMPARE(dialog->currentValue(), QStringLiteral("90"));
        click(dialog.get(), "cmdRotate90CCW");
        QCOMPARE(dialog->currentValue(), QStringLiteral("-90"));
    }

    // Watermark scale box: typed values are clamped to 1..100, non-digits are refused, the arrow
    // buttons stop at the ends, and an emptied box takes back its earlier text when it loses the
    // focus.
    void scaleBoxStaysBetweenOneAndAHundred() {
        auto dialog = open("Watermark Image");
        QVERIFY(dialog);
        auto* scale = child<QLineEdit>(dialog.get(), "txtWatermarkScale");
        focusIn(scale);
        scale->clear();
        QTest::keyClicks(scale, "250");
        // 250 is over the top limit and is replaced by 100 as it is typed, not only when the box
        // is left.
        QCOMPARE(scale->text(), QStringLiteral("100"));
        scale->clear();
        QTest::keyClicks(scale, "0");
        QCOMPARE(scale->text(), QStringLiteral("1"));
        click(dialog.get(), "txtWatermarkScaleDown");
        QCOMPARE(scale->text(), QStringLiteral("1"));
        QTest::keyClicks(scale, "x-");
        QCOMPARE(scale->text(), QStringLiteral("1"));
        scale->clear();
        // Leaving the box empty restores 100, the text it held when focusIn was sent.
        focusOut(scale);
        QCOMPARE(scale->text(), QStringLiteral("100")); // the text it had when it got the focus
        click(dialog.get(), "txtWatermarkScaleUp");
        QCOMPARE(scale->text(), QStringLiteral("100"));
    }

    // The crop boxes start at the whole photo, put back their earlier text when left empty, raise
    // a width below 2 to 2, and refuse a minus sign.
    void cropBoxesRememberAndClamp() {
        auto dialog = open("Crop");
        QVERIFY(dialog);
        auto* width = child<QLineEdit>(dialog.get(), "txtCropWidth");
        auto* left = child<QLineEdit>(dialog.get(), "txtCropLeft");
        QCOMPARE(width->text(), QStringLiteral("64"));
        focusIn(width);
        width->clear();
        focusOut(width);
        // An emptied width takes back 64, its text at focusIn.
        QCOMPARE(width->text(), QStringLiteral("64"));
        focusIn(width);
        width->clear();
        QTest::keyClicks(width, "1");
        focusOut(width);
        // A width of 1 becomes 2 only on focus-out, the smallest width the box keeps.
        QCOMPARE(width->text(), QStringLiteral("2"));
        click(dialog.get(), "txtCropWidthDown");
        QCOMPARE(width->text(), QStringLiteral("2"));
        click(dialog.get(), "txtCropLeftDown");
        // Left cannot go below 0 with the down arrow.
        QCOMPARE(left->text(), QStringLiteral("0"));
        click(dialog.get(), "txtCropLeftUp");
        QCOMPARE(left->text(), QStringLiteral("1"));
        QTest::keyClicks(left, "-");
        QCOMPARE(left->text(), QStringLiteral("1"));
        // A width typed larger than the photo is kept; the applier clamps it as in the batch.
        focusIn(width);
        width->clear();
        QTest::keyClicks(width, "500");
        // No focus-out here: the typed 500 is already in the value and stays larger than the
        // 64-pixel photo, since clamping is left to the applier.
        QCOMPARE(dialog->currentValue(), QStringLiteral("1;0;500;48"));
        // Reset: the whole photo again.
        click(dialog.get(), "cmdReset");
        // Reset writes the whole-photo box again, dropping both the moved left edge and the typed
        // width.
        QCOMPARE(dialog->currentValue(), QStringLiteral("0;0;64;48"));
    }

    // The stamp text refuses ';', the character that separates a value's fields, and the preview
    // waits until typing has paused.
    void watermarkTextRefusesTheSeparatorAndDrawsAfterAQuietTick() {
        auto dialog = open("Watermark Text");
        QVERIFY(dialog);
        auto* text = child<QLineEdit>(dialog.get(), "txtComment");
        QSignalSpy shown(dialog->preview(), &EditorPreview::shown);
        QTest::keyClicks(text, "a;b");
        // The ';' keystroke is dropped, leaving "ab".
        QCOMPARE(text->text(), QStringLiteral("ab"));
        // Checked straight after typing: no preview has been drawn yet, because the redraw waits
        // for the text to stay unchanged for a tick.
        QVERIFY(shown.isEmpty()); // nothing before the text has been still for a tick
        QVERIFY(shown.wait(5000));
        QCOMPARE(dialog->currentValue().section(QLatin1Char(';'), 0, 0), QStringLiteral("ab"));
    }

    // Reset returns an edited filter to the new filter's default, and the slider's label follows
    // it; a filter without settings has nothing to reset.
    void resetGoesBackToANewFiltersValues() {
        auto level = open("Contrast", "45", true);
        QVERIFY(level);
        click(level.get(), "cmdReset");
        QCOMPARE(level->currentValue(), QStringLiteral("0"));
        QCOMPARE(child<QLabel>(level.get(), "lbl100Value")->text(), QStringLiteral("0"));

        auto stamp = open("Watermark Text",
                          QStringLiteral("x;%1;20;True;True;255;1;;0;5").arg(fontAt(0)), true);
        QVERIFY(stamp);
        click(stamp.get(), "cmdReset");
        QCOMPARE(stamp->currentValue(), defaultFilterValue(FilterKind::WatermarkText));

        // Fire has no settings, so its Reset button is disabled.
        auto none = open("Fire");
        QVERIFY(none);
        QVERIFY(!child<QPushButton>(none.get(), "cmdReset")->isEnabled());
    }

    // The overlay chooser is replaced by a function answering from a list in order: a PDF, then an
    // empty file, both refused, and then the real overlay, which is taken.
    void aChosenOverlayMustBeAnAcceptedNonEmptyPhoto() {
        auto dialog = open("Watermark Image");
        QVERIFY(dialog);
        auto* panel = dialog->findChild<WatermarkImagePanel*>();
        QVERIFY(panel);
        QStringList answers = {tmp.filePath(QStringLiteral("doc.pdf")),
                               tmp.filePath(QStringLiteral("empty.png")), overlay};
        test::writeBytes(answers.at(0), "%PDF-1.4");
        test::writeBytes(answers.at(1), "");
        QStringList offered;
        // Records the filter list the panel offers, so that list can be checked after the clicks.
        panel->chooseFile = [&](QWidget*, const QStringList& filters) {
            offered = filters;
            return answers.takeFirst();
        };
        click(dialog.get(), "cmdBrowseWatermarImage");
        // The refused PDF leaves the path empty, and so does the empty file on the next click.
        QCOMPARE(panel->path(), QString());
        click(dialog.get(), "cmdBrowseWatermarImage");
        QCOMPARE(panel->path(), QString());
        QSignalSpy shown(dialog->preview(), &EditorPreview::shown);
        click(dialog.get(), "cmdBrowseWatermarImage");
        QCOMPARE(panel->path(), overlay);
        QVERIFY(shown.wait(10000));
        // The photo dialog's list without PDF: a PDF cannot be an overlay.
        QCOMPARE(offered.size(), setPhotoDialogFilter().size() - 1);
        QVERIFY(offered.first().startsWith(QStringLiteral("Common Photo Formats")));
        QCOMPARE(offered.at(1), QStringLiteral("All Files (*.*)"));
        for (const QString& entry : offered)
            QVERIFY2(!entry.contains(QStringLiteral("pdf"), Qt::CaseInsensitive),
                     qPrintable(entry));
        click(dialog.get(), "cmdOK");
        QVERIFY(dialog->outcome().changesChain);
        // A new Watermark Image given only a file writes the default scale 100 and anchor LeftTop
        // after the path.
        QCOMPARE(dialog->outcome().value, overlay + QStringLiteral(";100;LeftTop"));
    }

    // Filters whose output has a different size or shape from the photo, plus both stamp kinds,
    // each compared with the batch's output pixel for pixel.
    void thePreviewIsWhatTheBatchMakesOfTheLoadedPage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("blur") << "Blur"
                              << "3";
        QTest::newRow("hue") << "Hue / Saturation"
                             << "0;0;30";
        QTest::newRow("rotate") << "Rotate"
                                << "30";
        QTest::newRow("border") << "Add Border"
                                << "5;255";
        // Box larger than the 64 x 48 photo: the applier clamps it, and the preview must clamp it
        // the same way.
        QTest::newRow("crop beyond the photo") << "Crop"
                                               << "10;8;500;500";
        QTest::newRow("flip") << "Flip"
                              << "1;1";
        QTest::newRow("text")
            << "Watermark Text"
            << QStringLiteral("Vx;%1;20;True;False;255;1;CenterCenter;0;8").arg(fontAt(0));
        QTest::newRow("overlay") << "Watermark Image" << QStringLiteral("%1;50;RightBottom");
    }
    // The expected picture is made as the batch makes it: the page loaded by loadPage, then
    // ApplyFilter with the source photo's path in the context.
    void thePreviewIsWhatTheBatchMakesOfTheLoadedPage() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        value.replace(QStringLiteral("%1"), overlay);
        auto dialog = open(name, value, true);
        QVERIFY(dialog);
        auto page = preview::loadPage(photo);
        QVERIFY(page);
        imaging::Image expected = page.value().image;
        ChainContext context;
        context.sourcePhotoPath = photo;
        ApplyFilter(expected, {name, true, value}, context);
        const auto expectedBytes = rgbaBytes(expected);
        // Guards against two failed conversions comparing equal as two empty vectors.
        QVERIFY(!expectedBytes.empty());
        QCOMPARE(rgbaBytes(dialog->preview()->modifiedImage()), expectedBytes);
        // The picture on the Modified view is those pixels (the photo is smaller than the view's
        // limit, so it is not reduced).
        const QImage shown =
            dialog->preview()->modifiedViewer()->image().convertToFormat(QImage::Format_RGBA8888);
        QCOMPARE(shown.width(), expected.width());
        QCOMPARE(shown.height(), expected.height());
        // RGBA8888 rows are width x 4 bytes, always a multiple of four, so the QImage has no row
        // padding and its bits line up with the flat byte vector; 64 x 48 gives 12288 bytes.
        QVERIFY(std::equal(expectedBytes.begin(), expectedBytes.end(), shown.constBits()));
        // The Original view keeps the page as loaded.
        QCOMPARE(dialog->preview()->originalViewer()->image().size(),
                 QSize(kPhotoWidth, kPhotoHeight));
    }

    // The editor is opened on a two-page PDF: the expected pixels come from page 1, and the red
    // middle pixel shows the first page is what gets shown.
    void aPdfShowsItsFirstPage() {
        // Two pages: a red one, then a blue one.
        const QString pdf = tmp.filePath(QStringLiteral("two pages.PDF"));
        {
            QPdfWriter writer(pdf);
            // 40 x 30 mm at 72 dots per inch is about 113 x 85 points, so each 200 x 200 fill
            // covers its whole page.
            writer.setPageSize(QPageSize(QSizeF(40, 30), QPageSize::Millimeter));
            writer.setResolution(72);
            QPainter painter(&writer);
            painter.fillRect(QRect(0, 0, 200, 200), Qt::red);
            writer.newPage();
            painter.fillRect(QRect(0, 0, 200, 200), Qt::blue);
        }
        // The fourth argument replaces the shared photo; the upper-case .PDF extension is still
        // taken as a PDF.
        auto dialog = open("Rotate", "90", true, pdf);
        QVERIFY(dialog);
        // Page 1 is the red first page, as the middle-pixel check below confirms.
        auto page = preview::loadPage(pdf, 1);
        QVERIFY(page);
        imaging::Image expected = page.value().image;
        ApplyFilter(expected, {QStringLiteral("Rotate"), true, QStringLiteral("90")});
        QVERIFY(rgbaBytes(dialog->preview()->modifiedImage()) == rgbaBytes(expected));
        const QImage original = dialog->preview()->originalViewer()->image();
        QCOMPARE(original.size(), QSize(page.value().image.width(), page.value().image.height()));
        // The original view is checked, so the colour belongs to the page itself and not to the
        // rotation.
        const QColor middle = original.pixelColor(original.width() / 2, original.height() / 2);
        QVERIFY(middle.red() > 200 && middle.blue() < 60);
    }

    // The colour chooser is replaced by functions returning a fixed colour and then nothing.
    void colourButtonsTakeTheChosenColour() {
        auto dialog = open("Add Border", "10;0", true);
        QVERIFY(dialog);
        auto* button = child<ColorButton>(dialog.get(), "cmdBorderColor");
        QVERIFY(button);
        QSignalSpy shown(dialog->preview(), &EditorPreview::shown);
        button->chooseColor = [](QWidget*, const QColor&) -> std::optional<QColor> {
            return QColor(1, 2, 3);
        };
        button->click();
        // The colour is written as red + green x 256 + blue x 65536: 1 + 512 + 196608 = 197121.
        QCOMPARE(dialog->currentValue(), QStringLiteral("10;%1").arg(1 + 2 * 256 + 3 * 65536));
        QVERIFY(shown.wait(10000));
        // A cancelled chooser keeps the colour.
        button->chooseColor = [](QWidget*, const QColor&) -> std::optional<QColor> { return {}; };
        button->click();
        QCOMPARE(dialog->currentValue(), QStringLiteral("10;%1").arg(1 + 2 * 256 + 3 * 65536));
    }

    // Each preview is made from the loaded page, not from the previous preview: Brightness back to
    // 0 gives the loaded bytes exactly, and CW then CCW ends at -90.
    void everyPreviewStartsFromThePhotoAsLoaded() {
        auto page = preview::loadPage(photo);
        QVERIFY(page);
        const auto loaded = rgbaBytes(page.value().image);

        auto level = open("Brightness");
        QVERIFY(level);
        QSignalSpy levelShown(level->preview(), &EditorPreview::shown);
        child<QSlider>(level.get(), "sld100")->setValue(30);
        QVERIFY(levelShown.wait(10000));
        QVERIFY(rgbaBytes(level->preview()->modifiedImage()) != loaded);
        child<QSlider>(level.get(), "sld100")->setValue(0);
        QVERIFY(levelShown.wait(10000));
        // Matching the loaded bytes after 30 then 0 shows the 30 was not carried into the second
        // preview.
        QCOMPARE(rgbaBytes(level->preview()->modifiedImage()), loaded);

        // A quarter turn one way, then the other: turned -90 from the photo, not back to 0.
        auto rotate = open("Rotate");
        QVERIFY(rotate);
        QSignalSpy rotateShown(rotate->preview(), &EditorPreview::shown);
        click(rotate.get(), "cmdRotate90CW");
        QVERIFY(rotateShown.wait(10000));
        click(rotate.get(), "cmdRotate90CCW");
        QVERIFY(rotateShown.wait(10000));
        imaging::Image expected = page.value().image;
        ApplyFilter(expected, {QStringLiteral("Rotate"), true, QStringLiteral("-90")});
        // A quarter turn of the 64 x 48 photo is 48 wide.
        QCOMPARE(rotate->preview()->modifiedImage().width(), kPhotoHeight);
        QCOMPARE(rgbaBytes(rotate->preview()->modifiedImage()), rgbaBytes(expected));
    }

    // A 2600 x 1800 photo is too large to show at full size, so the worker emits one draft before
    // the exact picture.
    void aLargePhotoShowsAStandInThenTheExactPicture() {
        const QString path = test::writePng(tmp.filePath(QStringLiteral("large.png")), 2600, 1800);
        auto dialog = open("Brightness", {}, false, path);
        QVERIFY(dialog);
        auto* worker = dialog->preview()->findChild<preview::PreviewWorker*>();
        QVERIFY(worker);
        // Draft results are counted on the worker itself, since the preview's shown signal is
        // emitted only for the exact picture.
        QSignalSpy drafts(worker, &preview::PreviewWorker::draftReady);
        QSignalSpy shown(dialog->preview(), &EditorPreview::shown);
        child<QSlider>(dialog.get(), "sld100")->setValue(30);
        QVERIFY(shown.wait(30000));
        // Exactly one draft comes before the exact picture.
        QCOMPARE(drafts.count(), 1);
        auto page = preview::loadPage(path);
        QVERIFY(page);
        imaging::Image expected = page.value().image;
        ApplyFilter(expected, {QStringLiteral("Brightness"), true, QStringLiteral("30")});
        QVERIFY(rgbaBytes(dialog->preview()->modifiedImage()) == rgbaBytes(expected));
        const QImage picture = dialog->preview()->modifiedViewer()->image();
        // The stored result has full size, while the picture on the view is reduced so that its
        // longer side is kShownSide.
        QCOMPARE(qMax(picture.width(), picture.height()), EditorPreview::kShownSide);
    }

    // A slider held by the hand draws stand-ins only, the newest last; letting go draws the
    // exact picture. The pass-count slider keeps its rule: nothing until it is let go.
    void aDraggedSliderShowsStandInsAndTheExactPictureWhenLetGo() {
        const QString path = test::writePng(tmp.filePath(QStringLiteral("drag.png")), 2600, 1800);
        auto page = preview::loadPage(path);
        QVERIFY(page);

        auto dialog = open("Hue / Saturation", {}, false, path);
        QVERIFY(dialog);
        auto* worker = dialog->preview()->findChild<preview::PreviewWorker*>();
        QVERIFY(worker);
        QSignalSpy drafts(worker, &preview::PreviewWorker::draftReady);
        QSignalSpy shown(dialog->preview(), &EditorPreview::shown);
        auto* hue = child<QSlider>(dialog.get(), "sldHue");
        // setSliderDown(true) puts the slider in the held state a dragging hand gives it, without
        // moving a mouse.
        hue->setSliderDown(true);
        // Moving on every 50 ms, well within the rest that would bring the exact picture.
        QElapsedTimer clock;
        clock.start();
        while (drafts.isEmpty() && clock.elapsed() < 20000) {
            // value % 90 + 5 always changes the value and keeps it within 5..94: 0 becomes 5, 85
            // becomes 90, 90 becomes 5.
            hue->setValue(hue->value() % 90 + 5);
            QTest::qWait(50);
        }
        QVERIFY(!drafts.isEmpty());
        // While the slider is held and moving, only drafts are drawn.
        QCOMPARE(shown.count(), 0);
        // Captured before release, because letting go draws the exact picture for this value; Hue
        // is the first field.
        const QString last = QStringLiteral("%1;0;0").arg(hue->value());
        hue->setSliderDown(false);
        QVERIFY(shown.wait(30000));
        imaging::Image expected = page.value().image;
        ApplyFilter(expected, {QStringLiteral("Hue / Saturation"), true, last});
        QVERIFY(rgbaBytes(dialog->preview()->modifiedImage()) == rgbaBytes(expected));

        // Held still without letting go: the exact picture follows after a moment.
        shown.clear();
        // Held again but not moved: once the value rests, the exact picture comes without a
        // release.
        hue->setSliderDown(true);
        hue->setValue(45);
        QVERIFY(shown.wait(30000));
        hue->setSliderDown(false);

        auto blur = open("Blur", {}, false, path);
        QVERIFY(blur);
        auto* blurWorker = blur->preview()->findChild<preview::PreviewWorker*>();
        QSignalSpy blurDrafts(blurWorker, &preview::PreviewWorker::draftReady);
        QSignalSpy blurShown(blur->preview(), &EditorPreview::shown);
        auto* passes = child<QSlider>(blur.get(), "sldGeneral");
        passes->setSliderDown(true);
        passes->setValue(2);
        // Twice the rest interval would be enough to draw on the hue slider; on Blur's pass-count
        // slider nothing is drawn, draft or exact, until it is let go.
        QTest::qWait(FilterEditorDialog::restMs * 2);
        QCOMPARE(blurDrafts.count(), 0);
        QCOMPARE(blurShown.count(), 0);
        passes->setSliderDown(false);
        QVERIFY(blurShown.wait(30000));
    }

    void aMarkedRectangleLimitsTheEffectAndAClickClearsIt_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("shown at its own size") << kPhotoWidth << kPhotoHeight;
        // Larger than the views' limit: shown reduced, marked in the photo's own pixels.
        QTest::newRow("shown reduced") << 1800 << 1200;
    }
    // Dragging on the Modified view marks a rectangle in the photo's own pixels, limits the filter
    // to it, and a plain click clears it; the second data row runs this on a reduced view.
    void aMarkedRectangleLimitsTheEffectAndAClickClearsIt() {
        QFETCH(int, width);
        QFETCH(int, height);
        const QString path =
            test::writePng(tmp.filePath(QStringLiteral("marked-%1.png").arg(width)), width, height);
        auto dialog = open("Negative", {}, false, path);
        QVERIFY(dialog);
        // The window must be shown and given a size so that the view has real geometry for
        // pictureRect and the mouse positions.
        dialog->resize(640, 600);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        PhotoViewer* view = dialog->preview()->modifiedViewer();
        const QRectF picture = view->pictureRect();
        QVERIFY(picture.width() > 20);
        // Starts 2 pixels inside the picture's top-left corner so the press lands on the photo,
        // not on the view's margin.
        const QPoint from = (picture.topLeft() + QPointF(2, 2)).toPoint();
        const QPoint to = picture.center().toPoint();

        QSignalSpy shown(dialog->preview(), &EditorPreview::shown);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        const std::optional<QRect> region = dialog->preview()->regionOfInterest();
        QVERIFY(region);
        // From near the top-left corner to the middle of the photo, in its own pixels.
        QVERIFY2(std::abs(region->right() - width / 2) <= width / 20 + 1,
                 qPrintable(QString::number(region->right())));
        QVERIFY(std::abs(region->bottom() - height / 2) <= height / 20 + 1);
        QVERIFY(region->left() <= width / 20 && region->top() <= height / 20);
        QVERIFY(shown.wait(20000));
        auto page = preview::loadPage(path);
        QVERIFY(page);
        imaging::Image expected = page.value().image;
        ChainContext context;
        // The batch applier is given the same rectangle through its context, so the preview must
        // match it exactly.
        context.regionOfInterest = region;
        ApplyFilter(expected, {QStringLiteral("Negative"), true, QStringLiteral("0")}, context);
        QVERIFY(rgbaBytes(dialog->preview()->modifiedImage()) == rgbaBytes(expected));

        // A click without dragging: the whole photo again.
        QTest::mouseClick(view, Qt::LeftButton, {}, to);
        QVERIFY(!dialog->preview()->regionOfInterest());
        QVERIFY(shown.wait(20000));
        expected = page.value().image;
        ApplyFilter(expected, {QStringLiteral("Negative"), true, QStringLiteral("0")});
        QVERIFY(rgbaBytes(dialog->preview()->modifiedImage()) == rgbaBytes(expected));
    }

    // The progress bar appears as soon as a preview starts and hides once it is drawn; ten Blur
    // passes report 0 and then 10, 20 and so on up to 100.
    void slowPreviewsShowProgressUntilTheyAreDrawn() {
        auto dialog = open("Blur");
        QVERIFY(dialog);
        auto* bar = child<QProgressBar>(dialog.get(), "ProgressBar1");
        QVERIFY(bar->isHidden());
        QSignalSpy shown(dialog->preview(), &EditorPreview::shown);
        QSignalSpy progress(dialog->preview(), &EditorPreview::progress);
        // Ten passes are set on the pass-count slider, and setValue without a held slider starts
        // the preview at once.
        child<QSlider>(dialog.get(), "sldGeneral")->setValue(10);
        QVERIFY(!bar->isHidden());
        QVERIFY(shown.wait(10000));
        QVERIFY(bar->isHidden());
        // 0 when it starts, then once after each of the ten passes.
        QCOMPARE(progress.count(), 11);
        QCOMPARE(progress.at(1).at(0).toInt(), 10);
        QCOMPARE(progress.last().at(0).toInt(), 100);
    }

    // Opens one sample of each of the 16 panels on a 480 x 320 photo and saves a picture of each
    // when the screenshot variable is set; the check on distinct panels runs either way.
    void screenshotsOfEveryPanel() {
        const QString big = test::writePng(tmp.filePath(QStringLiteral("big.png")), 480, 320);
        const QString logo = test::writePng(tmp.filePath(QStringLiteral("logo-big.png")), 160, 80);
        // The stamps in the default family, as a new stamp starts.
        const int arial = arialPosition(fontNameList());
        const QList<QPair<QString, QString>> samples = {
            {"Blur", "3"},
            {"Brightness", "30"},
            {"Soften", "50"},
            {"Swirl", "40"},
            {"Rotate", "15"},
            {"Horizontal Wave", "20;30"},
            {"Color Balance", "60;-20;0"},
            {"Hue / Saturation", "20;40;10"},
            {"Flip", "1;0"},
            {"Black and White", "2"},
            {"Add Border", "12;16711680"},
            {"Crop", "40;30;300;200"},
            {"Sepia", "0"},
            {"Watermark Text",
             QStringLiteral("Vellumix;%1;36;True;False;16777215;1;CenterCenter;%2;13")
                 .arg(fontAt(arial))
                 .arg(arial)},
            {"Date", QStringLiteral("3;1;%1;24;False;False;65535;1;RightBottom;%2;10")
                         .arg(fontAt(arial))
                         .arg(arial)},
            {"Watermark Image", QStringLiteral("%1;75;RightTop").arg(logo)},
        };
        QSet<QString> panels;
        // Each dialog lives for one loop pass, and its spy is made before setup so the first
        // preview is caught.
        for (const auto& [name, value] : samples) {
            FilterEditorDialog dialog;
            QSignalSpy shown(dialog.preview(), &EditorPreview::shown);
            QVERIFY(dialog.setUpExisting({name, true, value}, big));
            dialog.resize(640, 600);
            dialog.show();
            QVERIFY(shown.wait(20000));
            panels.insert(dialog.panel()->objectName());
            test::screenshot(&dialog, QStringLiteral("editor-") + dialog.panel()->objectName());
        }
        // Sixteen samples giving sixteen distinct panel names means each panel kind was shown
        // once.
        QCOMPARE(panels.size(), 16);
    }
};

// QTEST_MAIN makes the application object and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(FilterEditorTest)
#include "test_filter_editor.moc"
