#pragma once

#include "core/batch/BatchObserver.h"
#include "core/batch/Job.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vx {
class BatchRun;
}

namespace vx::ui {

class DesktopActions;

// frmProcess: runs a snapshot of the job on the batch engine's worker thread, starting one
// second (Timer1) after it shows. It shows the engine's captions and progress, hands each row's
// outcome back through rowStatusChanged, asks the overwrite question in frmOverwrite
// modally over itself, lists the photos written with warnings, failed or cancelled in its log,
// turns Cancel into Done, and runs the completion actions of a completed run. It cannot be
// closed from its title bar: Done closes it.
class ProcessWindow : public QDialog {
    Q_OBJECT
public:
    // settingsFolder: the data folder (notify.wav, the default of Photos at Once);
    // userSettingsFolder: the user's settings.ini, whose Photos at Once comes first.
    ProcessWindow(const Job& job, const QString& settingsFolder, const QString& userSettingsFolder,
                  QWidget* owner);
    ~ProcessWindow() override;

    // Timer1's interval (1000 ms); tests shorten it.
    void setStartDelay(int ms) { timer1_.setInterval(ms); }
    // Who performs the completion actions (default: the desktop). Not owned.
    void setCompletionActions(BatchCompletionActions* actions);

    // Where "Save report..." writes (default: a Save dialog); an empty answer saves nothing.
    void setReportFileChooser(std::function<QString(QWidget* owner)> chooser) {
        chooseReportFile_ = std::move(chooser);
    }
    // cmdSaveReport, after the run: the report of every photo and page (CSV for a .csv name,
    // else JSON Lines), photos a cancelled run never reached as "cancelled".
    void saveReport();

    bool isFinished() const { return finished_; }
    const BatchSummary& summary() const { return summary_; }

Q_SIGNALS:
    void rowStatusChanged(int row, PageOutcome outcome);
    // The run ended (captions final, button Done).
    void runEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {} // Escape neither cancels nor closes

private:
    class Bridge;
    void PhotoProcessingNow();
    void cmdCancelClicked();
    void setButton(BatchButton state);
    void askOverwrite(const OverwriteQuestion& question, const OverwriteReply& reply);
    // The captions of a photo that begins ("Processing Image: x.jpg", "Total Filters: 2", ...).
    void showPhoto(const QString& sourcePath);
    // The bar, "38 %" and "3 / 8".
    void showProgress(const BatchProgress& progress);

    Job job_; // the snapshot the run was built from
    // Their settings.ini files are read as each run starts.
    QString settingsFolder_;     // the data folder
    QString userSettingsFolder_; // the user's settings
    QLabel* lbImage_;
    QLabel* lblTotalFilter_;
    QLabel* lblOutputFormat_;
    QLabel* lblOutput_;
    QLabel* lblStatus_;
    QProgressBar* progressBar_;
    QLabel* lblPercentage_;
    QLabel* lblTotalProcess_;
    QPushButton* cmdCancel_;
    QPushButton* cmdSaveReport_;
    QPlainTextEdit* txtLog_;
    std::vector<PageResult> results_; // every page as it ended, for the report
    std::function<QString(QWidget*)> chooseReportFile_;
    BatchButton button_ = BatchButton::Cancel;
    QTimer timer1_;
    bool started_ = false;
    bool finished_ = false;
    BatchSummary summary_;
    std::unique_ptr<DesktopActions> desktop_;
    BatchCompletionActions* actions_ = nullptr;
    // Declared last: destroyed first, it cancels the run and waits for the worker while the
    // bridge it calls still exists.
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<BatchRun> run_;
};

} // namespace vx::ui
