// The counter, date and time option windows, opened from the token menu: OK adds the token,
// Cancel adds none and follows each window's own rule, the title bar's close is Cancel, the
// windows are hidden and kept; the counter's digits-only boxes, their clamps, the wrap of the
// start value and the restore of an emptied box.

#include "UiTestSupport.h"

#include "ui/output/CounterDialog.h"
#include "ui/output/DateDialog.h"
#include "ui/output/RenamePanel.h"
#include "ui/output/TimeDialog.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vx;
using namespace vx::ui;

// Drives the rename panel's counter, date and time option windows through the real main window,
// whose scripted dialogs are reset in init. Each test starts from a new window that is showing
// step 2, with the rename choice at index 1 and the template "Trip", so expected templates are
// "Trip" plus the tokens added. chooseToken arms a one-shot answer for the next modal window, then
// triggers the menu entry, and reads the template after the trigger returns. Settings, widgets and
// the modified flag are checked after each step; cleanup destroys the window so no dialog state
// carries into the next test.
class NamingDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Cleared in init before the window is built from it, so answers scripted by one test never
    // reach the next.
    test::ScriptedDialogs scripted;
    // Rebuilt in init and reset in cleanup; the option windows are kept by the window, so
    // destroying it is what discards their remembered choices.
    std::unique_ptr<MainWindow> window;

    // Looked up by object name on every call and dereferenced by callers without a null check.
    RenamePanel* panel() const { return window->findChild<RenamePanel*>("gbRename"); }
    const JobSettings& settings() const { return window->job().settings; }
    // Stops the whole run with qFatal instead of returning null, so a renamed control fails at
    // once rather than crashing later.
    template <typename T> static T* in(QWidget* parent, const QString& name) {
        T* w = parent->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    // Selects everything first so typed text replaces the old content. An empty string is typed as
    // Backspace on that selection, so the box is emptied by a real key event and the dialog's edit
    // handling runs as it would for a user.
    static void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
    // Sends the focus event straight to the widget without moving keyboard focus, so the box's
    // enter and leave handling runs whichever widget really has focus.
    static void focus(QWidget* w, QEvent::Type type) {
        QFocusEvent event(type, Qt::TabFocusReason);
        QApplication::sendEvent(w, &event);
    }
    // Chooses a token menu entry; `act` runs on the option window while it is shown.
    QString chooseToken(const char* entry, std::function<void(QWidget*)> act,
                        QString* seenWindow = nullptr) {
        // Shared between the modal hook and this function; the window's object name is read from
        // it only after the trigger returns.
        auto record = std::make_shared<test::ModalAnswer>();
        test::answerNextModal(record, act);
        // The entry name must match an action's object name exactly; an unknown name gives a null
        // action here.
        panel()->tokenMenu()->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
        if (seenWindow)
            *seenWindow = record->seenObjectName;
        return settings().txtCustomName;
    }
    static void click(QWidget* dialog, const char* name) {
        in<QAbstractButton>(dialog, QString::fromLatin1(name))->click();
    }

private Q_SLOTS:
    void init() {
        QVERIFY(tmp.isValid());
        // Must come before makeMainWindow, which receives this object.
        scripted = {};
        window = test::makeMainWindow(scripted, tmp.path(), tmp.filePath("out"));
        window->show();
        window->showStep(2);
        window->findChild<QComboBox*>("cboRename")->setCurrentIndex(1);
        // Typed rather than set, so the template reaches the job settings through the same path as
        // user input.
        type(window->findChild<QLineEdit*>("txtCustomName"), "Trip");
    }
    void cleanup() { window.reset(); }

    // Each row gives the menu entry, the object name the option window must have, the button to
    // click (empty means the title bar's close) and the template expected afterwards.
    void okAddsTheTokenAndCancelAddsNone_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tmpl");
        QTest::newRow("counter OK") << "mnuCounter"
                                    << "frmCounter"
                                    << "cmdOK"
                                    << "Trip[Counter]";
        QTest::newRow("counter Cancel") << "mnuCounter"
                                        << "frmCounter"
                                        << "cmdCancel"
                                        << "Trip";
        QTest::newRow("date OK") << "mnuDate"
                                 << "frmDate"
                                 << "cmdOK"
                                 << "Trip[Date]";
        QTest::newRow("date Cancel") << "mnuDate"
                                     << "frmDate"
                                     << "cmdCancel"
                                     << "Trip";
        QTest::newRow("time OK") << "mnuTime"
                                 << "frmTime"
                                 << "cmdOK"
                                 << "Trip[Time]";
        QTest::newRow("time title bar") << "mnuTime"
                                        << "frmTime"
                                        << ""
                                        << "Trip";
    }
    void okAddsTheTokenAndCancelAddsNone() {
        QFETCH(QString, entry);
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        QFETCH(QString, tmpl);
        // Turns null if the window is destroyed, which lets the later check tell hidden from
        // deleted.
        QPointer<QDialog> shown;
        QString seen;
        chooseToken(
            entry.toLatin1().constData(),
            [&](QWidget* modal) {
                shown = qobject_cast<QDialog*>(modal);
                // Asserted while the window is still open, since the hook runs during the modal
                // session.
                QCOMPARE(modal->parentWidget(), window.get()); // owned by the main window
                QVERIFY(modal->isModal());
                if (button.isEmpty())
                    modal->close(); // the title bar's close button
                else
                    in<QAbstractButton>(modal, button)->click();
            },
            &seen);
        QCOMPARE(seen, dialog);
        QCOMPARE(settings().txtCustomName, tmpl);
        QVERIFY(shown); // hidden, not destroyed
        QVERIFY(!shown->isVisible());
        // Only cmdOK gives "OK"; cmdCancel and the title-bar close both give "Cancel", e.g. the
        // "time title bar" row has an empty button, so "Cancel" is expected.
        auto* options = qobject_cast<OptionDialog*>(shown.data());
        QCOMPARE(options->strResponse(), button == QLatin1String("cmdOK")
                                             ? QStringLiteral("OK")
                                             : QStringLiteral("Cancel"));
        // The edit box must show the same template as the settings, not only the stored value.
        QCOMPARE(window->findChild<QLineEdit*>("txtCustomName")->text(), tmpl);
    }

    // Unlike the date and time windows, the counter's Cancel keeps the digit choice in the
    // settings while still adding no token.
    void counterCancelKeepsItsChoices() {
        chooseToken("mnuCounter", [](QWidget* d) {
            click(d, "rb3Digit");
            click(d, "cmdCancel");
        });
        QCOMPARE(settings().txtCustomName, QStringLiteral("Trip"));
        QVERIFY(settings().rb3Digit && !settings().rb2Digit);
        // Shown again, the window still shows the choice.
        chooseToken("mnuCounter", [](QWidget* d) {
            QVERIFY(in<QRadioButton>(d, "rb3Digit")->isChecked());
            click(d, "cmdCancel");
        });
    }

    void dateCancelGoesBackToTheCurrentDate() {
        chooseToken("mnuDate", [](QWidget* d) {
            // The date window offers four formats and opens on "mm-dd-yyyy", which is settings
            // index 1.
            QCOMPARE(in<QComboBox>(d, "cboFormat")->count(), 4);
            QCOMPARE(in<QComboBox>(d, "cboFormat")->currentText(), QStringLiteral("mm-dd-yyyy"));
            click(d, "rbPhotoDate");
            in<QComboBox>(d, "cboFormat")->setCurrentIndex(0);
            click(d, "cmdCancel");
        });
        // Cancel undoes both the photo-date choice and the format change made at index 0, in the
        // settings and in the kept window's widgets alike.
        QVERIFY(settings().rbCurrentDate && !settings().rbPhotoDate);
        QCOMPARE(settings().cboFormat, 1);
        QCOMPARE(settings().txtCustomName, QStringLiteral("Trip"));
        auto* date = panel()->dateDialog();
        QVERIFY(in<QRadioButton>(date, "rbCurrentDate")->isChecked());
        QCOMPARE(in<QComboBox>(date, "cboFormat")->currentIndex(), 1);
    }

    // The third choice of each window: the moment the photo was taken, kept by OK, dropped by
    // Cancel like the photo's own date, and shown again when the window opens once more.
    void takenDateAndTimeChoices() {
        chooseToken("mnuDate", [](QWidget* d) {
            QCOMPARE(in<QRadioButton>(d, "rbTakenDate")->text(),
                     QStringLiteral("Use date taken (camera), else file date"));
            click(d, "rbTakenDate");
            click(d, "cmdOK");
        });
        QVERIFY(settings().rbTakenDate && !settings().rbCurrentDate && !settings().rbPhotoDate);
        // Choosing the taken date with OK marks the project modified.
        QVERIFY(window->job().ProjectModified);
        chooseToken("mnuTime", [](QWidget* d) {
            QCOMPARE(in<QRadioButton>(d, "rbTakenTime")->text(),
                     QStringLiteral("Use time taken (camera), else file time"));
            click(d, "rbTakenTime");
            click(d, "cmdOK");
        });
        QVERIFY(settings().rbTakenTime && !settings().rbCurrentTime && !settings().rbPhotoTime);
        // Each OK appends its token after the ones already there, in the order chosen.
        QCOMPARE(settings().txtCustomName, QStringLiteral("Trip[Date][Time]"));
        chooseToken("mnuDate", [](QWidget* d) {
            QVERIFY(in<QRadioButton>(d, "rbTakenDate")->isChecked());
            QVERIFY(!in<QRadioButton>(d, "rbCurrentDate")->isChecked());
            click(d, "cmdCancel");
        });
        // Cancel goes back to the current date, not to the taken date chosen by the earlier OK.
        QVERIFY(settings().rbCurrentDate && !settings().rbTakenDate);
        chooseToken("mnuTime", [](QWidget* d) { d->close(); });
        QVERIFY(settings().rbCurrentTime && !settings().rbTakenTime);
        QVERIFY(in<QRadioButton>(panel()->timeDialog(), "rbCurrentTime")->isChecked());
    }

    // The tokens of the photo's camera and folder go in without an option window; the preview
    // shows them as written, with the index suffix a template without name or counter gets.
    void cameraAndFolderTokens() {
        // The menu order is fixed; each caption is compared as objectName=text so both names and
        // labels are checked.
        QMenu* menu = panel()->tokenMenu();
        QStringList captions;
        for (QAction* a : menu->actions())
            captions << a->objectName() + u'=' + a->text();
        QCOMPARE(captions,
                 QStringList({"mnuOriginal=Original Name", "mnuExtension=Original Extension",
                              "mnuCounter=Counter", "mnuDate=Date", "mnuTime=Time",
                              "mnuCamera=Camera", "mnuFolder=Folder"}));
        // No modal answer is armed, since these two entries open no window.
        menu->findChild<QAction*>("mnuCamera")->trigger();
        menu->findChild<QAction*>("mnuFolder")->trigger();
        QCOMPARE(settings().txtCustomName, QStringLiteral("Trip[Camera][Folder]"));
        QCOMPARE(window->findChild<QLabel*>("lblPreviewRename")->text(),
                 QStringLiteral("Trip[Camera][Folder](00).jpg"));
        // Five of each bracket fill the template: every entry, the new ones too, is disabled.
        type(window->findChild<QLineEdit*>("txtCustomName"), "[Camera][Folder][Date][Time][x]");
        // Called directly because the menu is never popped up here; it recomputes which entries
        // are enabled from the current template.
        panel()->prepareTokenMenu();
        QVERIFY(!menu->findChild<QAction*>("mnuCamera")->isEnabled());
        QVERIFY(!menu->findChild<QAction*>("mnuFolder")->isEnabled());
    }

    void timeCloseIsCancel() {
        chooseToken("mnuTime", [](QWidget* d) {
            click(d, "rbPhotoTime");
            d->close();
        });
        QVERIFY(settings().rbCurrentTime && !settings().rbPhotoTime);
    }

    // Each row is the typed text and the text left in the box: 15 clamps to 10, 0 to 1, 7 stays,
    // "a5b" keeps only its digit 5, and "123" clamps to 10.
    void specifyDigitsClampAndEnable_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("15") << "15"
                            << "10";
        QTest::newRow("0") << "0"
                           << "1";
        QTest::newRow("7") << "7"
                           << "7";
        QTest::newRow("letters") << "a5b"
                                 << "5";
        QTest::newRow("longer than two") << "123"
                                         << "10";
    }
    void specifyDigitsClampAndEnable() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CounterDialog* d = panel()->counterDialog();
        // Works on the kept counter window directly, without opening it from the menu.
        d->showSettings();
        auto* specify = in<QLineEdit>(d, "txtSpecify");
        // The digits box and its arrows stay disabled until rbSpecify is chosen, and rb1Digit
        // disables them again.
        QVERIFY(!specify->isEnabled());
        QVERIFY(!in<QToolButton>(d, "cmdDigitUp")->isEnabled());
        click(d, "rbSpecify");
        QVERIFY(specify->isEnabled() && in<QToolButton>(d, "cmdDigitDown")->isEnabled());
        // Cleared so the check below proves that typing alone marked the project modified.
        window->job().ProjectModified = false;
        type(specify, typed);
        QCOMPARE(specify->text(), shown);
        QCOMPARE(settings().txtSpecify, shown);
        QVERIFY(window->job().ProjectModified);
        click(d, "rb1Digit");
        QVERIFY(!specify->isEnabled());
    }

    // The start box holds at most six digits; Up from 999999 wraps to 0 and Down from 0 wraps back
    // to 999999.
    void counterStartWrapsAndRestores() {
        CounterDialog* d = panel()->counterDialog();
        auto* start = in<QLineEdit>(d, "txtCounterStart");
        QCOMPARE(start->text(), QStringLiteral("1"));
        QCOMPARE(start->maxLength(), 6);
        type(start, "999999");
        click(d, "cmdCounterStartUp");
        QCOMPARE(start->text(), QStringLiteral("0"));
        click(d, "cmdCounterStartDown");
        QCOMPARE(start->text(), QStringLiteral("999999"));
        click(d, "cmdCounterStartDown");
        QCOMPARE(start->text(), QStringLiteral("999998"));
        // Emptied and left: the previous value comes back.
        focus(start, QEvent::FocusIn);
        type(start, "");
        // The settings follow the emptied text at once; only leaving the box restores 999998.
        QCOMPARE(settings().txtCounterStart, QString());
        focus(start, QEvent::FocusOut);
        QCOMPARE(start->text(), QStringLiteral("999998"));
        QCOMPARE(settings().txtCounterStart, QStringLiteral("999998"));
        // Pasted text keeps its digits only.
        QGuiApplication::clipboard()->setText(QStringLiteral("#42 start"));
        start->selectAll();
        // Pasting "#42 start" over the selection leaves just "42".
        start->paste();
        QCOMPARE(start->text(), QStringLiteral("42"));
        // The digits box stops at its limits.
        click(d, "rbSpecify");
        type(in<QLineEdit>(d, "txtSpecify"), "10");
        // At the top limit 10, Up changes nothing; at 1, Down changes nothing.
        click(d, "cmdDigitUp");
        QCOMPARE(settings().txtSpecify, QStringLiteral("10"));
        type(in<QLineEdit>(d, "txtSpecify"), "1");
        click(d, "cmdDigitDown");
        QCOMPARE(settings().txtSpecify, QStringLiteral("1"));
        // The digits box too gets its text back when it is emptied and left, not marking the
        // job modified.
        auto* specify = in<QLineEdit>(d, "txtSpecify");
        type(specify, "7");
        focus(specify, QEvent::FocusIn);
        type(specify, "");
        // Cleared after the box is emptied, so the check below shows that the restore on leaving
        // does not itself mark the project modified.
        window->job().ProjectModified = false;
        focus(specify, QEvent::FocusOut);
        QCOMPARE(specify->text(), QStringLiteral("7"));
        QCOMPARE(settings().txtSpecify, QStringLiteral("7"));
        QVERIFY(!window->job().ProjectModified);
    }

    void pictures() {
        // The three windows for the README (only when VELLUMIX_SCREENSHOT_DIR is set).
        const struct {
            const char* entry;
            const char* name;
        } shots[] = {{"mnuCounter", "dialog-counter"},
                     {"mnuDate", "dialog-date"},
                     {"mnuTime", "dialog-time"}};
        for (const auto& s : shots) {
            // The name is captured as a QString by value for the screenshot call.
            chooseToken(s.entry, [name = QString::fromLatin1(s.name)](QWidget* d) {
                test::screenshot(d, name);
                // The window must be at least as wide as its minimum size hint, so no control is
                // cut off in the picture.
                QVERIFY(d->width() >= d->minimumSizeHint().width());
                click(d, "cmdOK");
            });
        }
        // OK in each window appends its token in turn.
        QCOMPARE(settings().txtCustomName, QStringLiteral("Trip[Counter][Date][Time]"));
    }
};

// Provides main, which creates the application and runs every private slot as a test with init and
// cleanup around it; the moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(NamingDialogsTest)
#include "test_naming_dialogs.moc"
