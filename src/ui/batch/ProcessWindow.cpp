#include "ui/batch/ProcessWindow.h"

#include "core/batch/BatchReport.h"
#include "core/batch/BatchRun.h"
#include "core/batch/BatchTexts.h"
#include "core/batch/OutputFormats.h"
#include "core/common/PathParts.h"
#include "core/persist/JobsSetting.h"
#include "ui/batch/DesktopActions.h"
#include "ui/batch/OverwriteDialog.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>
#include <optional>

namespace vx::ui {

namespace {

// The log's line for a page that did not simply go as asked: written with warnings, failed or
// cancelled ("dunes.jpg: warning: watermark image not found: /x/logo.png",
// "scan.tif (page 2): fail: ..."); empty for the others.
QString logLine(const PageResult& r) {
    QString line = GetFileName(r.sourcePath);
    if (r.page > 0)
        line += QStringLiteral(" (page %1)").arg(r.page);
    if (r.hasWarnings())
        return line + QStringLiteral(": warning: ") + r.reason;
    switch (r.outcome) {
    case PageOutcome::Written:
    case PageOutcome::Skipped:
        return {};
    case PageOutcome::Failed:
        return line + QStringLiteral(": ") + outcomeText(r.outcome) + QStringLiteral(": ") +
               (r.reason.isEmpty() ? QStringLiteral("cannot be read") : r.reason);
    case PageOutcome::Cancelled:
        // The reasons of cancelled pages begin with the word itself.
        return line + QStringLiteral(": ") +
               (r.reason.isEmpty() ? outcomeText(r.outcome) : r.reason);
    }
    return {};
}

} // namespace

// Called by the run on its worker thread; hands every call to the window's thread. Captions,
// status, row words and progress are gathered and shown together at most every
// kRefreshMs, so a job of thousands of small photos does not queue a storm of calls; the
// window still shows every row's word and the latest captions. The run's end, questions and
// completion actions go at once, after what was gathered before them. Calls that arrive after
// the window is gone are dropped (the run is cancelled by then).
class ProcessWindow::Bridge : public BatchObserver,
                              public OverwriteAnswerer,
                              public BatchCompletionActions {
public:
    // About 25 refreshes a second at most.
    static constexpr int kRefreshMs = 40;

    explicit Bridge(ProcessWindow* window) : window_(window) { shown_.start(); }

    void runStarted(int photoCount) override {
        gather([photoCount](Pending& p) { p.photoCount = photoCount; });
    }
    void photoStarted(int, const QString& sourcePath) override {
        gather([&sourcePath](Pending& p) {
            p.photo = sourcePath;
            p.status.reset(); // the photo's own statuses follow
        });
    }
    void statusChanged(const QString& text) override {
        gather([&text](Pending& p) { p.status = text; });
    }
    void pageFinished(const PageResult& r) override {
        gather([&r](Pending& p) { p.results.push_back(r); });
    }
    void progressChanged(const BatchProgress& progress) override {
        gather([&progress](Pending& p) { p.progress = progress; });
    }
    void runFinished(const BatchSummary& summary) override {
        post([summary](ProcessWindow* w) {
            w->summary_ = summary;
            w->finished_ = true;
            w->setButton(BatchButton::Done);
            w->cmdSaveReport_->setEnabled(true);
            w->cmdCancel_->setFocus();
            Q_EMIT w->runEnded();
        });
    }
    void askOverwrite(const OverwriteQuestion& question, OverwriteReply reply) override {
        post([question, reply](ProcessWindow* w) { w->askOverwrite(question, reply); });
    }
    void openOutputFolder(const QString& folder) override {
        post([folder](ProcessWindow* w) {
            if (w->actions_)
                w->actions_->openOutputFolder(folder);
        });
    }
    void playNotifySound() override {
        post([](ProcessWindow* w) {
            if (w->actions_)
                w->actions_->playNotifySound();
        });
    }

private:
    // What changed since the window last showed it.
    struct Pending {
        std::optional<int> photoCount;
        std::optional<QString> photo; // its source path
        std::optional<QString> status;
        std::vector<PageResult> results;
        std::optional<BatchProgress> progress;
    };

    // Worker thread: notes the change; the first change since the last showing asks the
    // window's thread to show them.
    template <typename F> void gather(F change) {
        bool ask = false;
        {
            std::lock_guard lock(m_);
            change(pending_);
            ask = !asked_;
            asked_ = true;
        }
        if (ask)
            QMetaObject::invokeMethod(
                window_, [this] { showSoon(); }, Qt::QueuedConnection);
    }
    // Window thread: shows now, or when kRefreshMs have passed since the last showing.
    void showSoon() {
        const qint64 wait = kRefreshMs - shown_.elapsed();
        if (wait <= 0)
            show();
        else
            QTimer::singleShot(int(wait), window_, [this] { show(); });
    }
    // Window thread: everything gathered, in the order the run gave it.
    void show() {
        Pending p;
        {
            std::lock_guard lock(m_);
            std::swap(p, pending_);
            asked_ = false;
        }
        shown_.restart();
        ProcessWindow* w = window_;
        if (p.photoCount) {
            w->progressBar_->setRange(0, *p.photoCount);
            w->progressBar_->setValue(0);
        }
        if (p.photo)
            w->showPhoto(*p.photo);
        if (p.status)
            w->lblStatus_->setText(*p.status);
        QStringList lines;
        for (PageResult& r : p.results) {
            const QString line = logLine(r);
            if (!line.isEmpty())
                lines.append(line);
            w->results_.push_back(std::move(r));
            Q_EMIT w->rowStatusChanged(w->results_.back().row, w->results_.back().outcome);
        }
        if (!lines.isEmpty())
            w->txtLog_->appendPlainText(lines.join(u'\n'));
        if (p.progress)
            w->showProgress(*p.progress);
    }
    // The calls that cannot wait: what was gathered before them shows first.
    template <typename F> void post(F f) {
        QMetaObject::invokeMethod(
            window_,
            [this, f] {
                show();
                f(window_);
            },
            Qt::QueuedConnection);
    }

    ProcessWindow* window_;
    std::mutex m_; // guards pending_ and asked_
    Pending pending_;
    bool asked_ = false;  // a showing is on its way to the window's thread
    QElapsedTimer shown_; // window thread only
};

ProcessWindow::ProcessWindow(const Job& job, const QString& settingsFolder,
                             const QString& userSettingsFolder, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      job_(job), settingsFolder_(settingsFolder), userSettingsFolder_(userSettingsFolder),
      desktop_(std::make_unique<DesktopActions>(settingsFolder)) {
    setObjectName(QStringLiteral("frmProcess"));
    setWindowTitle(QStringLiteral("Processing..."));
    setModal(true);
    actions_ = desktop_.get();

    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("gbProcess"));
    auto* captions = new QVBoxLayout(box);
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, box);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(1);
        l->setTextFormat(Qt::PlainText);
        captions->addWidget(l);
        return l;
    };
    lbImage_ = label("lbImage", QStringLiteral("Processing Image: "));
    lblTotalFilter_ = label("lblTotalFilter", QStringLiteral("Total Filters: "));
    lblOutputFormat_ = label("lblOutputFormat", QStringLiteral("Output Format: "));
    lblOutput_ = label("lblOutput", QStringLiteral("Output Folder: "));
    lblStatus_ = label("lblStatus", QStringLiteral("Status: "));

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setTextVisible(false);
    progressBar_->setRange(0, 1);
    progressBar_->setValue(0);
    lblPercentage_ = new QLabel(QStringLiteral("0 %"), this);
    lblPercentage_->setObjectName(QStringLiteral("lblPercentage"));
    lblTotalProcess_ = new QLabel(QStringLiteral("1 / 1"), this);
    lblTotalProcess_->setObjectName(QStringLiteral("lblTotalProcess"));
    lblTotalProcess_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdCancel_ = new QPushButton(buttonText(BatchButton::Cancel), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setMinimumWidth(90);
    connect(cmdCancel_, &QPushButton::clicked, this, &ProcessWindow::cmdCancelClicked);

    auto* numbers = new QHBoxLayout;
    numbers->addWidget(lblPercentage_);
    numbers->addStretch();
    numbers->addWidget(lblTotalProcess_);
    cmdSaveReport_ = new QPushButton(QStringLiteral("Save report..."), this);
    cmdSaveReport_->setObjectName(QStringLiteral("cmdSaveReport"));
    cmdSaveReport_->setEnabled(false); // until the run has ended
    connect(cmdSaveReport_, &QPushButton::clicked, this, &ProcessWindow::saveReport);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSaveReport_);
    buttons->addStretch();
    buttons->addWidget(cmdCancel_);
    // The photos that did not simply go as asked, so that a missing watermark or font is seen
    // before thousands of outputs go out without it (the report holds every page).
    txtLog_ = new QPlainTextEdit(this);
    txtLog_->setObjectName(QStringLiteral("txtLog"));
    txtLog_->setReadOnly(true);
    // Reasons name whole paths: wrapped, anywhere when a path is longer than the box.
    txtLog_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtLog_->setPlaceholderText(
        QStringLiteral("Warnings, failed and cancelled photos are listed here."));
    txtLog_->setFixedHeight(txtLog_->fontMetrics().lineSpacing() * 5 + 2 * txtLog_->frameWidth() +
                            8);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(progressBar_);
    layout->addLayout(numbers);
    layout->addWidget(txtLog_);
    layout->addLayout(buttons);
    setFixedSize(480, sizeHint().height());

    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setSingleShot(true);
    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, &ProcessWindow::PhotoProcessingNow);

    bridge_ = std::make_unique<Bridge>(this);
}

ProcessWindow::~ProcessWindow() {
    run_.reset(); // cancels a run still going and waits for its worker
}

void ProcessWindow::saveReport() {
    const QString file =
        chooseReportFile_
            ? chooseReportFile_(this)
            : QFileDialog::getSaveFileName(this, QStringLiteral("Save report"), QString(),
                                           QStringLiteral("CSV (*.csv);;JSON Lines (*.jsonl)"));
    if (file.isEmpty())
        return;
    std::vector<PageResult> records = results_;
    if (summary_.cancelled) {
        std::vector<bool> seen(static_cast<std::size_t>(job_.photos.size()), false);
        for (const PageResult& r : results_)
            seen[static_cast<std::size_t>(r.row)] = true;
        for (qsizetype row = 0; row < job_.photos.size(); ++row) {
            if (!seen[static_cast<std::size_t>(row)])
                records.push_back(
                    BatchReport::unreached(static_cast<int>(row), job_.photos[row].sourcePath()));
        }
    }
    QString error;
    if (!BatchReport::save(file, records, &error)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("VellumixPro"),
                        QStringLiteral("The report could not be saved.\r\n\r\n") + error,
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgReportNotSaved"));
        box.exec();
    }
}

void ProcessWindow::showPhoto(const QString& sourcePath) {
    const JobSettings& s = job_.settings;
    lbImage_->setText(QStringLiteral("Processing Image: ") + GetFileName(sourcePath));
    lblTotalFilter_->setText(QStringLiteral("Total Filters: ") +
                             QString::number(job_.countEnabledFilters()));
    lblOutputFormat_->setText(QStringLiteral("Output Format: ") +
                              outputFormatEntry(s.cboPhotoFormat));
    lblOutput_->setText(
        QStringLiteral("Output Folder: ") +
        (s.chkOutputSourceFolder ? QStringLiteral("Source photo's folder") : s.txtOutputFolder));
}

void ProcessWindow::showProgress(const BatchProgress& progress) {
    progressBar_->setMaximum(progress.total);
    // The bar stays one photo behind the numbers until the run's end.
    progressBar_->setValue(progress.ended ? progress.total : progress.done - 1);
    lblPercentage_->setText(percentText(progress));
    lblTotalProcess_->setText(countText(progress));
}

void ProcessWindow::setCompletionActions(BatchCompletionActions* actions) {
    actions_ = actions;
}

void ProcessWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        timer1_.start();
    }
}

void ProcessWindow::closeEvent(QCloseEvent* event) {
    // Only Done closes the window.
    if (finished_)
        event->accept();
    else
        event->ignore();
}

void ProcessWindow::setButton(BatchButton state) {
    button_ = state;
    cmdCancel_->setText(buttonText(state));
    cmdCancel_->setEnabled(true);
}

void ProcessWindow::PhotoProcessingNow() {
    setButton(BatchButton::Cancel);
    run_ = std::make_unique<BatchRun>(job_);
    // Pages in flight: the program's setting, read as each run starts so a change made in the
    // main window's menu applies to the next run.
    run_->setJobs(readJobsSetting(userSettingsFolder_, settingsFolder_));
    run_->setObserver(bridge_.get());
    run_->setOverwriteAnswerer(bridge_.get());
    run_->setCompletionActions(bridge_.get());
    run_->start();
}

void ProcessWindow::cmdCancelClicked() {
    switch (button_) {
    case BatchButton::Cancel:
        cmdCancel_->setEnabled(false);
        if (run_) {
            run_->cancel();
        } else {
            // Cancelled before Timer1 fired: nothing ran.
            timer1_.stop();
            finished_ = true;
            summary_.cancelled = true;
            lblStatus_->setText(statusText(BatchStatus::Cancelled));
            setButton(BatchButton::Done);
            Q_EMIT runEnded();
        }
        break;
    case BatchButton::Done:
        accept();
        break;
    }
}

void ProcessWindow::askOverwrite(const OverwriteQuestion& question, const OverwriteReply& reply) {
    OverwriteDialog dialog(question.message, this);
    dialog.exec();
    reply(dialog.answer());
}

} // namespace vx::ui
