// The Output step: each format shows exactly its option group, the enable rules of the TIFF
// quality and the GIF interval, the value labels, the source-folder switch, and the folder
// picker with its write test (cancel and refusal keep the folder chosen before).

#include "UiTestSupport.h"

#include "core/batch/OutputFormats.h"
#include "ui/main/PhotoStep.h"
#include "ui/output/FolderWriteTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vx;
using namespace vx::ui;

namespace {
// All eleven option groups; each format test checks the visibility of every one of them.
const char* const groupBoxes[] = {"gbJPG", "gbJPG2000", "gbTIFF", "gbGIF", "gbPDF", "gbPNG",
                                  "gbEXR", "gbWebP",    "gbAvif", "gbJxl", "gbHeic"};
}

// Each slot gets a new window on step 3, with the default output folder inside the temporary
// folder.
class OutputStepTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;

    // A missing control ends the whole run through qFatal rather than failing a single check.
    template <typename T> T* child(const char* name) const {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // A live reference into the window's job, read after each action.
    const JobSettings& settings() const { return window->job().settings; }
    QString shownFolder() const { return child<QLineEdit>("txtOutputFolder")->text(); }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        scripted = {};
        window = test::makeMainWindow(scripted, tmp.path(), tmp.filePath("out"));
        window->show();
        window->showStep(3);
    }
    void cleanup() { window.reset(); }

    void eachFormatShowsExactlyItsGroup_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("extension");
        // The option group each format index shows; an empty string means the format has no group,
        // so all eleven must be hidden.
        const char* expected[] = {"",      "gbGIF", "gbJPG2000", "gbJPG2000", "gbJPG", "gbPDF",
                                  "gbPNG", "",      "gbTIFF",    "",          "",      "gbEXR",
                                  "",      "",      "gbWebP",    "gbAvif",    "gbJxl", "gbHeic"};
        // Ties the table to the format count, so adding a format fails to compile until a row is
        // added here.
        static_assert(std::size(expected) == outputFormatCount);
        // Each row is named after the format's list entry and carries its index, group and file
        // extension.
        for (int i = 0; i < outputFormatCount; ++i)
            QTest::addRow("%s", outputFormat(i)->entry)
                << i << QString::fromLatin1(expected[i]) << getOutputExtension(i);
    }
    void eachFormatShowsExactlyItsGroup() {
        QFETCH(int, position);
        QFETCH(QString, group);
        QFETCH(QString, extension);
        auto* format = child<QComboBox>("cboPhotoFormat");
        QCOMPARE(format->count(), outputFormatCount);
        // From another format, so that the choice is a change.
        format->setCurrentIndex(position == 13 ? 0 : 13);
        // Cleared so the check below proves the format change itself marks the project modified.
        window->job().ProjectModified = false;
        format->setCurrentIndex(position);
        QCOMPARE(settings().cboPhotoFormat, position);
        QVERIFY(window->job().ProjectModified);
        // Exactly the expected group is visible, or none when the expected name is empty.
        for (const char* name : groupBoxes)
            QCOMPARE(child<QGroupBox>(name)->isVisible(), group == QLatin1String(name));
        // The rename preview follows the format's extension (no photo: the extension alone).
        QCOMPARE(child<QLabel>("lblPreviewRename")->text(), extension);
    }

    void tiffQualityFollowsTheCompression_data() {
        QTest::addColumn<int>("compression");
        QTest::addColumn<bool>("enabled");
        // Six compression entries, and only entry 2 enables the quality controls.
        for (int i = 0; i < 6; ++i)
            QTest::addRow("%d", i) << i << (i == 2);
    }
    void tiffQualityFollowsTheCompression() {
        QFETCH(int, compression);
        QFETCH(bool, enabled);
        // 8 is TIFF in the format table above.
        child<QComboBox>("cboPhotoFormat")->setCurrentIndex(8);
        // The quality is set to 40 while entry 2 keeps the slider enabled, so the later checks see
        // whether switching keeps that value.
        child<QComboBox>("cboTIFFCompression")->setCurrentIndex(2);
        child<QSlider>("sldTIFFQuality")->setValue(40);
        child<QComboBox>("cboTIFFCompression")->setCurrentIndex(compression);
        for (const char* name : {"lblTIFFQuality", "sldTIFFQuality", "lblTIFFQualityRate"})
            QCOMPARE(child<QWidget>(name)->isEnabled(), enabled);
        QCOMPARE(child<QSlider>("sldTIFFQuality")->value(), 40); // kept while disabled
        QCOMPARE(child<QLabel>("lblTIFFQualityRate")->text(), QStringLiteral("40"));
        // The choice is stored as its index.
        QCOMPARE(settings().cboTIFFCompression, compression);
    }

    void gifIntervalFollowsTheSingleDocumentBox() {
        // 1 is GIF in the format table.
        child<QComboBox>("cboPhotoFormat")->setCurrentIndex(1);
        auto* single = child<QCheckBox>("chkGIFSingle");
        auto* interval = child<QComboBox>("cboGIFFrameInterval");
        // 25 interval entries, of which index 4 shows "100"; the interval starts disabled because
        // the single-document box is off.
        QCOMPARE(interval->count(), 25);
        QCOMPARE(interval->itemText(4), QStringLiteral("100"));
        QVERIFY(!interval->isEnabled());
        QVERIFY(!child<QLabel>("lblFrameInterval")->isEnabled());
        single->click();
        QVERIFY(settings().chkGIFSingle);
        QVERIFY(interval->isEnabled() && child<QLabel>("lblFrameInterval")->isEnabled());
        interval->setCurrentIndex(24);
        single->click();
        QVERIFY(!interval->isEnabled());
        // Turning the box off again disables the interval but keeps both the shown index and the
        // stored one.
        QCOMPARE(interval->currentIndex(), 24);
        QCOMPARE(settings().cboGIFFrameInterval, 24);
    }

    void slidersShowTheirValueAndClamp_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("slider");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        // Values outside a slider's range are clamped by the slider, and the label shows the
        // clamped value: 500 on the JPG slider shows 100, 0 on JPEG 2000 shows 1, 20 on AVIF speed
        // shows 9.
        QTest::newRow("JPG") << 4 << "sldJPGQuality"
                             << "lblJPGValue" << 33 << "33";
        QTest::newRow("JPG past the top") << 4 << "sldJPGQuality"
                                          << "lblJPGValue" << 500 << "100";
        QTest::newRow("JP2") << 2 << "sldJPEG2000CompressRate"
                             << "lblJPEG2000Rate" << 512 << "512";
        // Format 3 also shows the JPEG 2000 group, per the format table.
        QTest::newRow("JP2 below 1") << 3 << "sldJPEG2000CompressRate"
                                     << "lblJPEG2000Rate" << 0 << "1";
        QTest::newRow("PDF") << 5 << "sldPDFQuality"
                             << "lblPDFQualityValue" << 90 << "90";
        QTest::newRow("WebP") << 14 << "sldWebPQuality"
                              << "lblWebPQualityValue" << 33 << "33";
        QTest::newRow("AVIF speed past the top") << 15 << "sldAvifSpeed"
                                                 << "lblAvifSpeedValue" << 20 << "9";
        QTest::newRow("JPEG XL effort below 3") << 16 << "sldJxlEffort"
                                                << "lblJxlEffortValue" << 1 << "3";
        QTest::newRow("HEIC below 1") << 17 << "sldHeicQuality"
                                      << "lblHeicQualityValue" << 0 << "1";
    }

    void webFormatsShowTheirDefaultsAndLosslessTakesTheQualityAway_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("lossless");
        // The last column says whether the format has a lossless box; the two without one have a
        // speed slider instead.
        QTest::newRow("WebP") << 14 << "WebP" << 80 << true;
        QTest::newRow("AVIF") << 15 << "Avif" << 60 << false;
        QTest::newRow("JPEG XL") << 16 << "Jxl" << 90 << true;
        QTest::newRow("HEIC") << 17 << "Heic" << 50 << false;
    }
    void webFormatsShowTheirDefaultsAndLosslessTakesTheQualityAway() {
        QFETCH(int, format);
        QFETCH(QString, tag);
        QFETCH(int, quality);
        QFETCH(bool, lossless);
        child<QComboBox>("cboPhotoFormat")->setCurrentIndex(format);
        // Builds control names from the tag, e.g. "sld" + "Avif" + "Speed" gives sldAvifSpeed.
        const auto named = [&](const char* prefix, const char* suffix) {
            return QLatin1String(prefix) + tag + QLatin1String(suffix);
        };
        auto* slider = window->findChild<QSlider*>(named("sld", "Quality"));
        QVERIFY(slider && slider->isVisible());
        QCOMPARE(slider->value(), quality);
        QCOMPARE(window->findChild<QLabel*>(named("lbl", "QualityValue"))->text(),
                 QString::number(quality));
        auto* box = window->findChild<QCheckBox*>(named("chk", "Lossless"));
        // The box exists exactly for the formats marked lossless.
        QCOMPARE(box != nullptr, lossless);
        if (!box) {
            // Speed: the encoder's middle, from the smallest file to the fastest encoding.
            auto* speed = window->findChild<QSlider*>(named("sld", "Speed"));
            QVERIFY(speed && speed->isVisible());
            QCOMPARE(speed->value(), 5);
            QCOMPARE(speed->minimum(), 1);
            QCOMPARE(speed->maximum(), 9);
            return;
        }
        // Checking lossless disables the quality slider and its caption; unchecking enables the
        // slider again.
        box->click();
        QVERIFY(!slider->isEnabled());
        QVERIFY(!window->findChild<QLabel*>(named("lbl", "Quality"))->isEnabled());
        box->click();
        QVERIFY(slider->isEnabled());
    }
    void slidersShowTheirValueAndClamp() {
        QFETCH(int, format);
        QFETCH(QString, slider);
        QFETCH(QString, label);
        QFETCH(int, value);
        QFETCH(QString, shown);
        child<QComboBox>("cboPhotoFormat")->setCurrentIndex(format);
        // Cleared so the check at the end proves the slider change marks the project modified.
        window->job().ProjectModified = false;
        // Found by name without child's check; the data rows name only existing controls.
        window->findChild<QSlider*>(slider)->setValue(value);
        QCOMPARE(window->findChild<QLabel*>(label)->text(), shown);
        QVERIFY(window->job().ProjectModified);
    }

    void programStartValues() {
        QCOMPARE(child<QComboBox>("cboPhotoFormat")->currentText(),
                 QStringLiteral("JPG - Joint Photographic Expert Group"));
        QCOMPARE(child<QLabel>("lblJPGValue")->text(), QStringLiteral("75"));
        QVERIFY(child<QCheckBox>("chkNotify")->isChecked());
        QVERIFY(child<QCheckBox>("chkOpenFolder")->isChecked());
        QVERIFY(child<QCheckBox>("chkOverwrite")->isChecked());
        QVERIFY(!child<QCheckBox>("chkAttributes")->isChecked());
        QCOMPARE(shownFolder(), tmp.filePath("out"));
        // The folder field is disabled, so the folder changes only through the browse button.
        QVERIFY(!child<QLineEdit>("txtOutputFolder")->isEnabled());
    }

    void switchesEditTheJob_data() {
        QTest::addColumn<QString>("box");
        for (const char* name : {"chkOpenFolder", "chkOverwrite", "chkAttributes", "chkNotify",
                                 "chkOutputSourceFolder"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void switchesEditTheJob() {
        QFETCH(QString, box);
        auto* chk = window->findChild<QCheckBox*>(box);
        const bool before = chk->isChecked();
        window->job().ProjectModified = false;
        chk->click();
        QVERIFY(window->job().ProjectModified);
        const JobSettings& s = settings();
        // Maps the box's name to its field in the job settings; the final branch covers
        // chkOutputSourceFolder.
        const bool now = box == "chkOpenFolder"   ? s.chkOpenFolder
                         : box == "chkOverwrite"  ? s.chkOverwrite
                         : box == "chkAttributes" ? s.chkAttributes
                         : box == "chkNotify"     ? s.chkNotify
                                                  : s.chkOutputSourceFolder;
        // Each click flips exactly the field behind the box clicked.
        QCOMPARE(now, !before);
    }

    void sourceFolderDisablesBrowseAndKeepsTheFolder() {
        child<QCheckBox>("chkOutputSourceFolder")->click();
        QVERIFY(!child<QPushButton>("cmdBrowse")->isEnabled());
        // Turning on the source folder disables browsing but leaves the chosen folder in place for
        // when it is turned off.
        QCOMPARE(shownFolder(), tmp.filePath("out"));
        child<QCheckBox>("chkOutputSourceFolder")->click();
        QVERIFY(child<QPushButton>("cmdBrowse")->isEnabled());
    }

    void browseTakesAWritableFolderAndKeepsItOnCancel() {
        QVERIFY(QDir().mkpath(tmp.filePath("chosen")));
        // Only one answer is queued, so the second browse finds none left, which acts as a cancel.
        scripted.folderAnswers = {tmp.filePath("chosen")};
        window->job().ProjectModified = false;
        child<QPushButton>("cmdBrowse")->click();
        QCOMPARE(settings().txtOutputFolder, tmp.filePath("chosen"));
        QCOMPARE(shownFolder(), tmp.filePath("chosen"));
        QVERIFY(window->job().ProjectModified);
        // Cancel keeps the folder the user chose (not the default folder).
        child<QPushButton>("cmdBrowse")->click();
        QCOMPARE(settings().txtOutputFolder, tmp.filePath("chosen"));
        // The write test leaves no file behind in the chosen folder, hidden files included.
        QCOMPARE(QDir(tmp.filePath("chosen")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void browseRefusesAFolderWithoutWritePermission() {
        QVERIFY(QDir().mkpath(tmp.filePath("chosen")));
        QVERIFY(QDir().mkpath(tmp.filePath("locked")));
        QString locked = tmp.filePath("locked");
        // Owner may read and enter but not write.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        // The superuser writes into any folder; a folder of the kernel's takes no file at all.
        if (HasWritePermission(locked))
            locked = QStringLiteral("/proc");
        // The first browse takes a writable folder; the second is refused by the write test.
        scripted.folderAnswers = {tmp.filePath("chosen"), locked};
        child<QPushButton>("cmdBrowse")->click();
        // Queued only after the first browse, so the refusal message is the box it answers.
        auto seen = test::answerMessageBox(QMessageBox::Ok);
        child<QPushButton>("cmdBrowse")->click();
        QVERIFY(seen->answered);
        QCOMPARE(seen->seenTitle, QStringLiteral("Select output folder"));
        QCOMPARE(seen->seenText,
                 QStringLiteral("You do not have write permission to that folder, please select "
                                "another\r\nand try again.\r\n\r\nPath: ") +
                     locked);
        // A refusal leaves both the setting and the field on the folder chosen before.
        QCOMPARE(settings().txtOutputFolder, tmp.filePath("chosen"));
        QCOMPARE(shownFolder(), tmp.filePath("chosen"));
        // Write permission is given back so the temporary folder can be removed afterwards.
        QFile::setPermissions(tmp.filePath("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void writeTestNeverTouchesAnExistingFile() {
        const QString folder = tmp.filePath("kept");
        QVERIFY(QDir().mkpath(folder));
        // Names an older program used for its probe: they must stay as they are.
        for (int i = 1; i <= 3; ++i)
            test::writeBytes(folder + QStringLiteral("/testsnosh%1.txt").arg(i), "user data");
        // Snapshot of the folder's files, hidden ones included, before the write test runs.
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // Run three times, so leftovers from repeated probes would show in the listing below.
        for (int i = 0; i < 3; ++i)
            QVERIFY(HasWritePermission(folder));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
        QFile f(folder + QStringLiteral("/testsnosh1.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("user data"));
        // A folder that does not exist is reported as not writable.
        QVERIFY(!HasWritePermission(tmp.filePath("no/such/folder")));
    }
};

// The panels at the window's minimum size and maximised: no caption is cut and no control
// overlaps another. Pictures for the README when VELLUMIX_SCREENSHOT_DIR is set.
class OutputLayoutTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;

    // Every visible control of a panel shows its whole caption and overlaps no sibling.
    static void verifyNothingCut(QWidget* panel) {
        // isVisibleTo(panel) judges visibility relative to the panel, so the check holds whether
        // or not the panel itself is shown; only widths are checked here, not heights.
        const QList<QWidget*> all = panel->findChildren<QWidget*>();
        for (QWidget* w : all) {
            if (!w->isVisibleTo(panel) || w->objectName().isEmpty())
                continue;
            // Only controls that show a caption are checked for width.
            bool captioned = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                             qobject_cast<QComboBox*>(w);
            // The spin buttons are small by design; a long preview name is cut on purpose.
            auto* spin = qobject_cast<QToolButton*>(w);
            if (spin && spin->arrowType() != Qt::NoArrow)
                captioned = false;
            if (captioned && w->objectName() != QLatin1String("lblPreviewRename"))
                QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                         qPrintable(w->objectName() + QStringLiteral(" is cut: %1 < %2")
                                                          .arg(w->width())
                                                          .arg(w->minimumSizeHint().width())));
            // Only siblings are compared, since geometry() is relative to the parent widget.
            for (QWidget* other : all) {
                if (other == w || other->parentWidget() != w->parentWidget() ||
                    !other->isVisibleTo(panel) || other->objectName().isEmpty())
                    continue;
                QVERIFY2(!w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + QStringLiteral(" overlaps ") +
                                    other->objectName()));
            }
        }
    }
    // Shared by both layout tests, which check the minimum size first and then maximise.
    void maximise() { test::maximise(window.get()); }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        scripted = {};
        ui::MainWindowSetup setup;
        setup.settingsFolder = QStringLiteral(VELLUMIX_SOURCE_DATA_DIR);
        setup.defaultOutputFolder = tmp.filePath("out");
        setup.dialogs = scripted.dialogs();
        window = std::make_unique<MainWindow>(std::move(setup));
        window->applySkin();
        window->resize(window->minimumSize());
        window->show();
        // One 300 x 200 photo is added so the panels are laid out with a photo in the job.
        scripted.photoAnswers.append({test::writePng(tmp.filePath("harbour.png"), 300, 200)});
        window->photoStep()->addPhotos();
    }
    void cleanup() { window.reset(); }

    void outputStepAtEachFormat() {
        window->showStep(3);
        for (const bool maximised : {false, true}) {
            if (maximised)
                maximise();
            const QString size =
                maximised ? QStringLiteral("maximised") : QStringLiteral("800x563");
            // Every format is checked at both sizes, not only the ones photographed.
            for (int format = 0; format < outputFormatCount; ++format) {
                window->findChild<QComboBox*>("cboPhotoFormat")->setCurrentIndex(format);
                // Lets the layout settle after the format change before anything is measured.
                QApplication::processEvents();
                verifyNothingCut(window->outputStepPlace());
            }
            // Indices follow the format table: 8 TIFF, 1 GIF, 15 AVIF, 16 JPEG XL.
            for (const auto& [format, name] :
                 {std::pair{8, "output-tiff"}, std::pair{1, "output-gif"},
                  std::pair{15, "output-avif"}, std::pair{16, "output-jxl"}}) {
                window->findChild<QComboBox*>("cboPhotoFormat")->setCurrentIndex(format);
                test::screenshot(window.get(), QString::fromLatin1(name) + u'-' + size);
            }
        }
    }

    void filterStepWithRenameAndResize() {
        window->showStep(2);
        window->findChild<QComboBox*>("cboRename")->setCurrentIndex(1);
        auto* name = window->findChild<QLineEdit*>("txtCustomName");
        name->selectAll();
        QTest::keyClicks(name, "Holiday-[Counter]");
        window->findChild<QCheckBox*>("chkCases")->click();
        // Resize entry 10 with the aspect box clicked, so the resize panel is laid out with its
        // options showing.
        window->findChild<QComboBox*>("cboResize")->setCurrentIndex(10);
        window->findChild<QCheckBox*>("chkAspectRatio")->click();
        for (const bool maximised : {false, true}) {
            if (maximised)
                maximise();
            QApplication::processEvents();
            for (const char* panel : {"gbRename", "gbResize"})
                verifyNothingCut(window->findChild<QWidget*>(panel));
            test::screenshot(window.get(), maximised
                                               ? QStringLiteral("filters-rename-resize-maximised")
                                               : QStringLiteral("filters-rename-resize-800x563"));
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    {
        // Each test object lives in its own scope, so its window and temporary folder are
        // destroyed before the next object runs.
        OutputStepTest steps;
        // qExec returns the number of failed tests; OR-ing the results gives a nonzero exit code
        // if either object had a failure, not a total count.
        failed |= QTest::qExec(&steps, argc, argv);
    }
    {
        OutputLayoutTest layout;
        failed |= QTest::qExec(&layout, argc, argv);
    }
    return failed;
}
#include "test_output_step.moc"
