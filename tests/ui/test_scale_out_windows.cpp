// "Check names" on the Output step (the run's plan in a table, with its marks) and "Save
// report..." in the batch window after a run.

#include "UiTestSupport.h"

#include "ui/batch/ProcessWindow.h"
#include "ui/main/PhotoStep.h"
#include "ui/output/PlanDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace vx;
using namespace vx::ui;

// Both tests share one temporary folder for the object's whole life; init only checks that it was
// created.
class ScaleOutWindowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString file(const QString& name) const { return tmp.filePath(name); }

private Q_SLOTS:
    void init() { QVERIFY(tmp.isValid()); }

    // Three sources where other/a.png maps to the same output out/a.jpg as a.png, and out/b.jpg
    // already exists, so two of the three plan rows carry a mark.
    void checkNamesShowsThePlanWithItsMarks() {
        test::ScriptedDialogs scripted;
        auto window = test::makeMainWindow(scripted, tmp.path(), file("out"));
        window->resize(1000, 700);
        window->show();
        QDir().mkpath(file("other"));
        scripted.photoAnswers.append({test::writePng(file("a.png"), 40, 30),
                                      test::writePng(file("b.png"), 40, 30),
                                      test::writePng(file("other/a.png"), 40, 30)});
        window->photoStep()->addPhotos();
        QDir().mkpath(file("out"));
        // This file already being there makes b.png's row read "exists (asked)".
        test::writePng(file("out/b.jpg"), 10, 10); // an output that exists already
        window->showStep(3);

        QStringList rows;
        QString summary;
        // The modal answer records the dialog's object name and title, which are checked once the
        // button click returns.
        auto record = std::make_shared<test::ModalAnswer>();
        test::answerNextModal(record, [&](QWidget* modal) {
            auto* dialog = qobject_cast<PlanDialog*>(modal);
            // The table is read only after the dialog reports ready; before that the rows could
            // still be missing.
            QTRY_VERIFY_WITH_TIMEOUT(dialog && dialog->isReady(), 20000); // planned off-thread
            auto* table = modal->findChild<QTableWidget*>("tblPlan");
            for (int r = 0; table && r < table->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columnCount(); ++c)
                    cells << table->item(r, c)->text();
                // Cells are joined by '|'; in every expected row the second column is empty.
                rows << cells.join('|');
            }
            summary = modal->findChild<QLabel*>("lblPlanSummary")->text();
            test::screenshot(modal, "check-names");
            // Closing the dialog ends its modal loop, so the click on "Check names" returns.
            modal->findChild<QPushButton*>("cmdClose")->click();
        });
        window->findChild<QPushButton*>("cmdCheckNames")->click();
        QCOMPARE(record->seenObjectName, QStringLiteral("frmCheckNames"));
        QCOMPARE(record->seenTitle, QStringLiteral("Check names"));
        QCOMPARE(rows, QStringList({file("a.png") + "||" + file("out/a.jpg") + "|",
                                    file("b.png") + "||" + file("out/b.jpg") + "|exists (asked)",
                                    file("other/a.png") + "||" + file("out/a.jpg") +
                                        "|same output as " + file("a.png")}));
        // The summary counts every output and the rows that carry a mark.
        QCOMPARE(summary, QStringLiteral("3 output(s), 2 marked."));
        // Nothing was written by the check.
        QCOMPARE(QDir(file("out")).entryList(QDir::Files), QStringList({"b.jpg"}));
    }

    // One real PNG and one file holding plain text under a .png name, so the run writes one output
    // and fails the other.
    void saveReportAfterTheRun() {
        Job job;
        job.settings = JobSettings::newProject(file("out"));
        job.settings.chkOpenFolder = false;
        job.settings.chkNotify = false;
        QDir().mkpath(file("out"));
        job.photos.append(PhotoItem::fromPath(test::writePng(file("one.png"), 80, 60)));
        job.photos.append(PhotoItem::fromPath(test::writeBytes(file("two.png"), "not a png")));
        ProcessWindow process(job, tmp.path(), QString(), nullptr);
        process.setStartDelay(10);
        // The chooser hands out these names in order: a CSV file, an empty name standing for a
        // cancelled dialog, then a JSONL file.
        QStringList answers = {file("report.csv"), QString(), file("report.jsonl")};
        process.setReportFileChooser([&](QWidget*) { return answers.takeFirst(); });
        auto* save = process.findChild<QPushButton*>("cmdSaveReport");
        QVERIFY(save);
        QCOMPARE(save->text(), QStringLiteral("Save report..."));
        process.show();
        QVERIFY(!save->isEnabled()); // nothing to report while the run goes on
        QTRY_VERIFY_WITH_TIMEOUT(process.isFinished(), 30000);
        QVERIFY(save->isEnabled());
        test::screenshot(&process, "save-report");

        save->click();
        QFile csv(file("report.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The header plus one line for each photo.
        const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("source,page,output,outcome,reason,output_bytes"));
        QVERIFY2(lines[1].startsWith(file("one.png") + ",0," + file("out/one.jpg") + ",written,,"),
                 qPrintable(lines[1]));
        // The written photo's line ends with 80,60 twice, then a number, then JPG.
        QVERIFY2(QRegularExpression(",80,60,80,60,\\d+,JPG$").match(lines[1]).hasMatch(),
                 qPrintable(lines[1]));
        QVERIFY2(lines[2].contains(",failed,"), qPrintable(lines[2]));

        save->click(); // a cancelled dialog saves nothing
        QVERIFY(!QFileInfo::exists(file("report.jsonl")));
        save->click();
        QFile jsonl(file("report.jsonl"));
        QVERIFY(jsonl.open(QIODevice::ReadOnly));
        // One line for each of the two photos.
        QCOMPARE(QString::fromUtf8(jsonl.readAll()).count('\n'), 2);
        process.findChild<QPushButton*>("cmdCancel")->click(); // Done
    }
};

QTEST_MAIN(ScaleOutWindowsTest)
#include "test_scale_out_windows.moc"
