// The rename and resize panels at the bottom of the Filters step: the output name preview,
// the refused characters (typed or pasted), the token menu and its five-bracket rule, the
// resize presets, Pixels and Percents with their remembered sizes, every clamp, the spin
// buttons and the focus rules.

#include "UiTestSupport.h"

#include "ui/main/PhotoStep.h"
#include "ui/output/RenamePanel.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vx;
using namespace vx::ui;

class RenameResizeTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    test::ScriptedDialogs scripted;
    std::unique_ptr<MainWindow> window;

    template <typename T> T* child(const QString& name) const {
        T* w = window->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    const JobSettings& settings() const { return window->job().settings; }
    QString preview() const { return child<QLabel>("lblPreviewRename")->text(); }
    QLineEdit* box(const QString& name) const { return child<QLineEdit>(name); }

    // Types a text over the box's whole text, key by key (each key runs the box's rules).
    static void type(QLineEdit* edit, const QString& text) {
        // Selecting everything first makes the typed keys replace the whole old text rather than
        // insert at the caret.
        edit->selectAll();
        // An empty text can't be typed as keys, so a single Backspace over the selection clears
        // the box instead.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
    // Puts the text on the system clipboard and pastes it over the whole selection, so the box
    // gets it as one insertion rather than key by key.
    static void paste(QLineEdit* edit, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        edit->selectAll();
        edit->paste();
    }
    // Sends a synthetic focus event straight to the widget, so its focus-in and focus-out handling
    // runs even when the window has no real keyboard focus.
    static void focus(QWidget* w, QEvent::Type type) {
        QFocusEvent event(type, Qt::TabFocusReason);
        QApplication::sendEvent(w, &event);
    }
    // Writes each name as a 16 by 12 PNG in tmp, queues those paths as the scripted answer of the
    // photo dialog, then runs the Photo step's add command.
    void addPhotos(const QStringList& names) {
        QStringList paths;
        for (const QString& n : names)
            paths << test::writePng(tmp.filePath(n), 16, 12);
        scripted.photoAnswers.append(paths);
        window->photoStep()->addPhotos();
    }

private Q_SLOTS:
    // Runs before each test function: a new main window whose output folder is tmp/out, shown on
    // step 2.
    void init() {
        QVERIFY(tmp.isValid());
        // Clearing the scripted answers before the window is built keeps answers queued by one
        // test from reaching the next.
        scripted = {};
        window = test::makeMainWindow(scripted, tmp.path(), tmp.filePath("out"));
        window->show();
        window->showStep(2);
    }
    // Destroying the window after each test means no control state carries over into the next
    // test.
    void cleanup() { window.reset(); }

    // Each row gives the photo count, the photo chosen for the chain preview, the rename mode (0
    // keeps the original name, 1 uses the custom template), the template and the case option. For
    // example, "second photo" holds two photos with the second chosen, so the counter reads (02)
    // and the .png source shows with .jpg.
    void previewOfTheOutputName_data() {
        QTest::addColumn<int>("photos"); // how many photos the job holds
        QTest::addColumn<int>("chosen"); // the photo chosen in the chain preview, -1 none
        QTest::addColumn<int>("rename");
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<int>("cases"); // -1 off, 0 lower, 1 upper
        QTest::addColumn<QString>("expected");
        QTest::newRow("original name") << 1 << 0 << 0 << "" << -1 << "beach.jpg";
        QTest::newRow("first photo stands in") << 2 << -1 << 0 << "" << -1 << "beach.jpg";
        // With no photo at all, only the output extension is left.
        QTest::newRow("no photo") << 0 << -1 << 0 << "" << -1 << ".jpg";
        QTest::newRow("custom") << 1 << 0 << 1 << "Holiday" << -1 << "Holiday(01).jpg";
        QTest::newRow("upper") << 1 << 0 << 1 << "Holiday" << 1 << "HOLIDAY(01).JPG";
        QTest::newRow("lower") << 1 << 0 << 1 << "HoliDay" << 0 << "holiday(01).jpg";
        QTest::newRow("second photo") << 2 << 1 << 1 << "Holiday" << -1 << "Holiday(02).jpg";
        // The preview shows the template's tokens literally, not the values they stand for.
        QTest::newRow("tokens as written")
            << 1 << 0 << 1 << "[OriginalName]-[Counter]" << -1 << "[OriginalName]-[Counter].jpg";
    }
    void previewOfTheOutputName() {
        QFETCH(int, photos);
        QFETCH(int, chosen);
        QFETCH(int, rename);
        QFETCH(QString, tmpl);
        QFETCH(int, cases);
        QFETCH(QString, expected);
        // Photos are added as a prefix of this list, and chosen indexes into the same list.
        const QStringList names = {"beach.png", "dunes.png"};
        if (photos > 0)
            addPhotos(names.mid(0, photos));
        // With chosen at -1 no preview photo is set, so the "first photo stands in" row shows the
        // first photo's name.
        if (chosen >= 0)
            window->document().setPreviewPhoto(tmp.filePath(names[chosen]));
        child<QComboBox>("cboRename")->setCurrentIndex(rename);
        // Only custom mode types a template; rows in mode 0 leave the box as it is.
        if (rename == 1)
            type(box("txtCustomName"), tmpl);
        // The case option is ticked first and then given its value; -1 leaves the check off.
        if (cases >= 0) {
            child<QCheckBox>("chkCases")->click();
            child<QComboBox>("cboCases")->setCurrentIndex(cases);
        }
        QCOMPARE(preview(), expected);
    }

    // The refused characters are the nine in the "all nine typed" row. Each row gives what is
    // left, e.g. pasting "x\y|z/../w" drops the backslash, the bar and both slashes, keeping
    // "xyz..w".
    void refusedCharactersNeverReachTheTemplate_data() {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("typed") << false << "a/b:c"
                               << "abc";
        QTest::newRow("all nine typed") << false << "\\/:?*\"<>|"
                                        << "";
        QTest::newRow("pasted") << true << "x\\y|z/../w"
                                << "xyz..w";
        // Brackets, spaces and letters are not refused.
        QTest::newRow("pasted clean") << true << "[Date] trip"
                                      << "[Date] trip";
    }
    // Both the box and the job settings are compared, so a refused character is dropped before the
    // template is stored.
    void refusedCharactersNeverReachTheTemplate() {
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // Custom mode first, since the template box is disabled in original-name mode.
        child<QComboBox>("cboRename")->setCurrentIndex(1);
        if (pasted)
            paste(box("txtCustomName"), text);
        else
            type(box("txtCustomName"), text);
        QCOMPARE(box("txtCustomName")->text(), kept);
        QCOMPARE(settings().txtCustomName, kept);
    }

    // The menu closes once the template holds five '[' and five ']': "five and four" has only four
    // closing brackets, so its entries stay enabled.
    void fiveBracketsCloseTheTokenMenu_data() {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("five and five") << "[[[[[]]]]]" << false;
        QTest::newRow("five and four") << "[[[[[]]]]" << true;
        QTest::newRow("five tokens") << "[a][b][c][d][e]" << false;
        QTest::newRow("none") << "Holiday" << true;
    }
    // The token entries must share one enabled state, on or off, as the template's bracket count
    // decides.
    void fiveBracketsCloseTheTokenMenu() {
        QFETCH(QString, tmpl);
        QFETCH(bool, enabled);
        child<QComboBox>("cboRename")->setCurrentIndex(1);
        type(box("txtCustomName"), tmpl);
        auto* panel = child<RenamePanel>("gbRename");
        // Called directly, with the menu never popped up, so each entry's enabled state follows
        // the template just typed.
        panel->prepareTokenMenu();
        const QList<QAction*> entries = panel->tokenMenu()->actions();
        QCOMPARE(entries.size(), 7); // the five tokens, [Camera] and [Folder]
        for (QAction* a : entries)
            QCOMPARE(a->isEnabled(), enabled);
    }

    // Each triggered token entry is appended to the end of the template, whatever the caret
    // position.
    void tokenEntriesAppendAtTheEnd() {
        child<QComboBox>("cboRename")->setCurrentIndex(1);
        type(box("txtCustomName"), "Trip-");
        box("txtCustomName")->setCursorPosition(0); // the caret does not matter
        auto* menu = child<RenamePanel>("gbRename")->tokenMenu();
        // The two entries add [OriginalName] and [Extension], in the order they are triggered.
        menu->findChild<QAction*>("mnuOriginal")->trigger();
        menu->findChild<QAction*>("mnuExtension")->trigger();
        QCOMPARE(settings().txtCustomName, QStringLiteral("Trip-[OriginalName][Extension]"));
        QCOMPARE(box("txtCustomName")->text(), settings().txtCustomName);
        QCOMPARE(preview(), QStringLiteral("Trip-[OriginalName][Extension].jpg"));
    }

    // Checks that going back to the original name resets the template and the case option,
    // disables their controls and marks the project modified.
    void originalNameResetsTheTemplateAndTheCaseOption() {
        auto* rename = child<QComboBox>("cboRename");
        QCOMPARE(rename->count(), 2);
        // A new window starts in original-name mode, so the template box begins disabled.
        QVERIFY(!box("txtCustomName")->isEnabled());
        rename->setCurrentIndex(1);
        for (const char* name : {"txtCustomName", "cmdRenameAdd", "chkCases", "cboCases"})
            QVERIFY(child<QWidget>(name)->isEnabled());
        type(box("txtCustomName"), "Holiday");
        child<QCheckBox>("chkCases")->click();
        child<QComboBox>("cboCases")->setCurrentIndex(1);
        // Clearing the flag here proves that the switch back to mode 0 is what marks the project
        // modified.
        window->job().ProjectModified = false;
        rename->setCurrentIndex(0);
        QVERIFY(window->job().ProjectModified);
        QCOMPARE(box("txtCustomName")->text(), QStringLiteral("[OriginalName]"));
        QVERIFY(!child<QCheckBox>("chkCases")->isChecked());
        QCOMPARE(child<QComboBox>("cboCases")->currentIndex(), 0);
        for (const char* name : {"txtCustomName", "cmdRenameAdd", "chkCases", "cboCases"})
            QVERIFY(!child<QWidget>(name)->isEnabled());
    }

    // Rows follow the fourteen entries of the resize combo in order, with the pixel size each
    // entry is expected to fill in.
    void presetsSetPixelsAndTheirSize_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        const struct {
            const char* entry;
            const char* w;
            const char* h;
        } rows[] = {
            {"Original Size", "640", "480"},
            {"Custom Size", "640", "480"},
            {"Photo 4 x 6 inch (10 x 15 cm)", "1800", "1200"},
            {"Photo 5 x 7 inch (13 x 18 cm)", "2100", "1500"},
            {"Photo 6 x 8 inch (15 x 20 cm)", "2400", "1800"},
            {"Photo  8 x 10 inch (20 x 25 cm)", "3000", "2400"},
            {"100 x 75 (avatar)", "100", "75"},
            {"150 x 112 (thumbnail)", "150", "112"},
            {"320 x 240 (for websites and email)", "320", "240"},
            {"640 x 480 (for message boards)", "640", "480"},
            {"800 x 600 (15-inch monitor)", "800", "600"},
            {"1024 x 768 (17-inch monitor)", "1024", "768"},
            {"1280 x 1024 (19-inch monitor)", "1280", "1024"},
            {"1600 x 1200 (21-inch monitor)", "1600", "1200"},
        };
        // Fourteen matches the size of the rows table above.
        for (int i = 0; i < 14; ++i)
            QTest::addRow("%d", i) << i << rows[i].entry << rows[i].w << rows[i].h;
    }
    // Picks each preset after switching to Percents, then checks the mode, the sizes, the
    // unchanged DPI and the enabled state.
    void presetsSetPixelsAndTheirSize() {
        QFETCH(int, position);
        QFETCH(QString, entry);
        QFETCH(QString, width);
        QFETCH(QString, height);
        auto* presets = child<QComboBox>("cboResize");
        QCOMPARE(presets->itemText(position), entry);
        // Custom Size is chosen first so the Percents button is enabled and can be clicked.
        presets->setCurrentIndex(1);
        child<QRadioButton>("rbPercent")->click();
        presets->setCurrentIndex(position);
        // Presets from position 2 on switch back to Pixels with their own size; Original Size and
        // Custom Size leave Percents at 100 by 100.
        const bool pixels = position >= 2;
        QCOMPARE(child<QRadioButton>("rbPixel")->isChecked(), pixels);
        QCOMPARE(box("txtCustomWidth")->text(), pixels ? width : QStringLiteral("100"));
        QCOMPARE(box("txtCustomHeight")->text(), pixels ? height : QStringLiteral("100"));
        QCOMPARE(box("txtDPI")->text(), QStringLiteral("72")); // no preset changes it
        const QStringList controls = {
            "rbPixel",        "rbPercent", "lblWidth",        "txtCustomWidth", "cmdWidthUp",
            "cmdWidthDown",   "lblHeight", "txtCustomHeight", "cmdHeightUp",    "cmdHeightDown",
            "chkAspectRatio", "lblDPI",    "txtDPI",          "cmdDPIUp",       "cmdDPIDown"};
        // Original Size alone disables all fifteen resize controls.
        for (const QString& name : controls)
            QCOMPARE(child<QWidget>(name)->isEnabled(), position != 0);
    }

    // Pixels and Percents keep separate sizes: the avatar preset gives 100 by 75 in pixels,
    // Percents shows its own 100 by 100, and Pixels gets 100 by 75 back.
    void modesRememberTheirSizes() {
        child<QComboBox>("cboResize")->setCurrentIndex(6); // 100 x 75 (avatar)
        child<QRadioButton>("rbPercent")->click();
        QCOMPARE(box("txtCustomWidth")->text(), QStringLiteral("100"));
        QCOMPARE(box("txtCustomHeight")->text(), QStringLiteral("100"));
        child<QRadioButton>("rbPixel")->click();
        QCOMPARE(box("txtCustomWidth")->text(), QStringLiteral("100"));
        QCOMPARE(box("txtCustomHeight")->text(), QStringLiteral("75"));
        // Back at "Original Size": every control disabled, every value kept.
        child<QComboBox>("cboResize")->setCurrentIndex(0);
        QVERIFY(!box("txtCustomWidth")->isEnabled());
        // The disabled height box still shows the pixel height from the avatar preset.
        QCOMPARE(box("txtCustomHeight")->text(), QStringLiteral("75"));
    }

    // Pixel sizes are clamped to 1..9000, percents to at most 100, DPI to 1..9999, and non-digits
    // are dropped whether typed or pasted, e.g. "-150 dpi" pasted becomes "150". A pasted "00" is
    // expected to stay "00", while a typed "0" becomes "1".
    void boxesClampWhatIsTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("width over 9000") << "txtCustomWidth" << false << false << "12000"
                                         << "9000";
        QTest::newRow("height over 100 %") << "txtCustomHeight" << true << false << "250"
                                           << "100";
        QTest::newRow("zero") << "txtCustomWidth" << false << false << "0"
                              << "1";
        QTest::newRow("double zero") << "txtCustomWidth" << false << true << "00"
                                     << "00";
        QTest::newRow("DPI over 9999") << "txtDPI" << false << false << "10000"
                                       << "9999";
        QTest::newRow("DPI zero") << "txtDPI" << false << false << "0"
                                  << "1";
        QTest::newRow("letters typed") << "txtCustomWidth" << false << false << "a1b2"
                                       << "12";
        QTest::newRow("letters pasted") << "txtCustomHeight" << false << true << "3x4"
                                        << "34";
        QTest::newRow("DPI pasted") << "txtDPI" << false << true << "-150 dpi"
                                    << "150";
    }
    void boxesClampWhatIsTyped() {
        QFETCH(QString, name);
        QFETCH(bool, percent);
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // Custom Size enables the size boxes.
        child<QComboBox>("cboResize")->setCurrentIndex(1);
        if (percent)
            child<QRadioButton>("rbPercent")->click();
        // Cleared so the check at the end shows that each edit marks the project modified.
        window->job().ProjectModified = false;
        if (pasted)
            paste(box(name), text);
        else
            type(box(name), text);
        QCOMPARE(box(name)->text(), shown);
        QVERIFY(window->job().ProjectModified);
    }

    // An emptied box is left empty while it has focus and gets its remembered value back on
    // focus-out; in Percents, typing in the height box keeps the remembered pixel height.
    void emptiedBoxGetsTheRememberedValueBack() {
        child<QComboBox>("cboResize")->setCurrentIndex(1);
        QLineEdit* height = box("txtCustomHeight");
        focus(height, QEvent::FocusIn);
        type(height, "300");
        // Leaving and re-entering the box after typing 300 makes 300 the value restored at the
        // next focus-out.
        focus(height, QEvent::FocusOut);
        focus(height, QEvent::FocusIn);
        window->job().ProjectModified = false;
        type(height, "");
        QCOMPARE(height->text(), QString());
        QVERIFY(!window->job().ProjectModified); // an empty box is left alone
        focus(height, QEvent::FocusOut);
        QCOMPARE(height->text(), QStringLiteral("300"));
        // Entering the height box in Percents does not change the remembered pixel height.
        child<QRadioButton>("rbPercent")->click();
        focus(height, QEvent::FocusIn);
        type(height, "50");
        focus(height, QEvent::FocusOut);
        child<QRadioButton>("rbPixel")->click();
        QCOMPARE(height->text(), QStringLiteral("300"));
        // The DPI box restores its last text too.
        QLineEdit* dpi = box("txtDPI");
        focus(dpi, QEvent::FocusIn);
        type(dpi, "");
        focus(dpi, QEvent::FocusOut);
        // The DPI box was never changed, so it gets its starting 72 back.
        QCOMPARE(dpi->text(), QStringLiteral("72"));
    }

    // Each spin click moves the value by one and stops at the limit: 9000 for pixel width, 100 in
    // Percents, 1 at the bottom and 9999 for DPI; e.g. a width of 640 goes up to 641.
    void spinButtonsStopAtTheLimits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("after");
        QTest::newRow("width up at 9000") << "txtCustomWidth"
                                          << "cmdWidthUp" << false << "9000"
                                          << "9000";
        QTest::newRow("width up") << "txtCustomWidth"
                                  << "cmdWidthUp" << false << "640"
                                  << "641";
        QTest::newRow("height up at 100 %") << "txtCustomHeight"
                                            << "cmdHeightUp" << true << "100"
                                            << "100";
        QTest::newRow("height down at 1") << "txtCustomHeight"
                                          << "cmdHeightDown" << false << "1"
                                          << "1";
        QTest::newRow("height down") << "txtCustomHeight"
                                     << "cmdHeightDown" << true << "50"
                                     << "49";
        QTest::newRow("DPI up at 9999") << "txtDPI"
                                        << "cmdDPIUp" << false << "9999"
                                        << "9999";
        QTest::newRow("DPI down at 1") << "txtDPI"
                                       << "cmdDPIDown" << false << "1"
                                       << "1";
        QTest::newRow("DPI up") << "txtDPI"
                                << "cmdDPIUp" << false << "72"
                                << "73";
    }
    void spinButtonsStopAtTheLimits() {
        QFETCH(QString, name);
        QFETCH(QString, button);
        QFETCH(bool, percent);
        QFETCH(QString, start);
        QFETCH(QString, after);
        child<QComboBox>("cboResize")->setCurrentIndex(1);
        if (percent)
            child<QRadioButton>("rbPercent")->click();
        // The start value is typed before the flag is cleared, so the last check sees only the
        // click: the project counts as modified exactly when the value moved.
        type(box(name), start);
        window->job().ProjectModified = false;
        child<QToolButton>(button)->click();
        QCOMPARE(box(name)->text(), after);
        QCOMPARE(window->job().ProjectModified, start != after);
    }
};

// Builds the application and runs each private slot of one RenameResizeTest object; the moc
// include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(RenameResizeTest)
#include "test_rename_resize.moc"
