#include "ui/batch/ProcessWindow.h"

#include "core/batch/BatchReport.h"
#include "core/batch/BatchRun.h"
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
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>
#include <optional>

namespace vx::ui {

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
    void photoStarted(int, const BatchCaptions& c) override {
        gather([&c](Pending& p) {
            p.captions = c;
            p.status.reset(); // the captions carry the photo's first status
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
        std::optional<BatchCaptions> captions;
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
        if (p.captions) {
            w->lbImage_->setText(p.captions->lbImage);
            w->lblTotalFilter_->setText(p.captions->lblTotalFilter);
            w->lblOutputFormat_->setText(p.captions->lblOutputFormat);
            w->lblOutput_->setText(p.captions->lblOutput);
            w->lblStatus_->setText(p.captions->lblStatus);
        }
        if (p.status)
            w->lblStatus_->setText(*p.status);
        for (PageResult& r : p.results) {
            w->results_.push_back(std::move(r));
            Q_EMIT w->rowStatusChanged(w->results_.back().row, w->results_.back().outcome);
        }
        if (p.progress) {
            w->progressBar_->setMaximum(p.progress->maximum);
            w->progressBar_->setValue(p.progress->value);
            w->lblPercentage_->setText(p.progress->lblPercentage);
            w->lblTotalProcess_->setText(p.progress->lblTotalProcess);
        }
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(progressBar_);
    layout->addLayout(numbers);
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
