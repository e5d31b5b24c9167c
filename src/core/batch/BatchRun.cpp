#include "core/batch/BatchRun.h"

#include "core/batch/BatchLog.h"
#include "core/batch/OutputFormats.h"
#include "core/batch/OutputNaming.h"
#include "core/batch/OutputWriter.h"
#include "core/batch/OverwriteDecision.h"
#include "core/batch/SourceReader.h"
#include "core/common/Numbers.h"
#include "core/common/PathParts.h"
#include "core/filters/FilterChain.h"
#include "platform/imaging/Loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace vx {

namespace {

const QString statusReading = QStringLiteral("Status: Reading image...");
const QString statusSaving = QStringLiteral("Status: Saving image...");
const QString statusOpenFailed = QStringLiteral("Status: Opening image failed...");
const QString statusSkipped = QStringLiteral("Status: Image Processing Skipped...");
const QString statusCompleted = QStringLiteral("Status: Completed.");
const QString statusCancelled = QStringLiteral("Status: Cancelled.");

QString leftTrimmed(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i);
}

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// "38 %" for 3 of 8: the share rounded to a whole number, halves upward.
QString percentText(int done, int total) {
    if (total <= 0)
        return QStringLiteral("100 %");
    const qint64 rounded = (200LL * done + total) / (2LL * total);
    return QString::number(rounded) + QStringLiteral(" %");
}

// One overwrite question waiting for its answer.
struct AnswerSlot {
    std::mutex m;
    std::condition_variable cv;
    std::optional<OverwriteAnswer> answer;
    bool closed = false;
};

// A single-page photo read and written off the run's thread, into a hidden temporary file in
// its output folder. The run commits it (renames it into place) or drops it in list order, after
// the overwrite decision, so what a user sees keeps the order of the list; meanwhile the next
// photo can already be read and encoded on the other core.
struct Encoding {
    QString sourcePath;
    QString tempPath;
    std::future<void> done;
    bool readFailed = false;
    QString reason; // empty when the temporary file is complete

    ~Encoding() {
        if (done.valid())
            done.wait();
        if (!tempPath.isEmpty())
            QFile::remove(tempPath);
    }
};

} // namespace

struct BatchRun::State {
    explicit State(Job j) : job(std::move(j)), s(job.settings), naming(s) {}

    Job job;
    const JobSettings& s;
    OutputNaming naming;

    BatchObserver* observer = nullptr;
    OverwriteAnswerer* answerer = nullptr;
    BatchCompletionActions* actions = nullptr;

    std::atomic<bool> isCancelled{false};
    std::atomic<bool> finished{false};
    std::thread worker;
    bool started = false;

    std::mutex m; // guards slot and summary
    std::shared_ptr<AnswerSlot> slot;
    BatchSummary summary;

    // Run state, read by the naming of every page.
    int lgPhotoIndex = 0;
    QString strPhotoCounter = QStringLiteral("0");
    bool isMultiPage = false;
    int lgPageCount = 0;
    int lgCurrentPage = 0;

    void run();
    void processPage(int row, const QString& path, int page, OverwriteDecision& decision,
                     OutputWriter& writer, QString& documentPath);
    void processEncoded(int row, const QString& path, OverwriteDecision& decision,
                        std::unique_ptr<Encoding> encoding);
    OverwriteAnswer ask(const OverwriteQuestion& question);
    // The overwrite decision for one output path (the name the case option gives counts too);
    // an "Abort" cancels the run.
    bool mayWrite(OverwriteDecision& decision, int row, int page, const QString& path,
                  const QString& outputPath);
    void finishPage(int row, int page, const QString& path, PageOutcome outcome,
                    const QString& output, const QString& reason, bool openFailed = false);
    bool canEncodeAhead(int row) const;
    std::unique_ptr<Encoding> startEncoding(int row);
    void status(const QString& text) {
        if (observer)
            observer->statusChanged(text);
    }
};

OverwriteAnswer BatchRun::State::ask(const OverwriteQuestion& question) {
    if (!answerer)
        return OverwriteAnswer::Skip;
    auto answerSlot = std::make_shared<AnswerSlot>();
    {
        std::lock_guard lock(m);
        slot = answerSlot;
    }
    answerer->askOverwrite(question, [answerSlot](OverwriteAnswer a) {
        std::lock_guard lock(answerSlot->m);
        if (!answerSlot->answer && !answerSlot->closed)
            answerSlot->answer = a;
        answerSlot->cv.notify_all();
    });
    std::unique_lock lock(answerSlot->m);
    answerSlot->cv.wait(lock, [&] { return answerSlot->answer.has_value() || isCancelled.load(); });
    answerSlot->closed = true;
    const OverwriteAnswer answer = answerSlot->answer.value_or(OverwriteAnswer::Abort);
    lock.unlock();
    std::lock_guard guard(m);
    slot.reset();
    return answer;
}

void BatchRun::State::finishPage(int row, int page, const QString& path, PageOutcome outcome,
                                 const QString& output, const QString& reason, bool openFailed) {
    job.photos[row].Status = outcomeText(outcome);
    {
        std::lock_guard lock(m);
        switch (outcome) {
        case PageOutcome::Written:
            ++summary.written;
            break;
        case PageOutcome::Skipped:
            ++summary.skipped;
            break;
        case PageOutcome::Failed:
            ++summary.failed;
            break;
        }
    }
    if (outcome == PageOutcome::Skipped)
        status(statusSkipped);
    else if (openFailed)
        status(statusOpenFailed);
    if (observer) {
        PageResult r;
        r.row = row;
        r.page = page;
        r.pageCount = isMultiPage ? lgPageCount : 0;
        r.outcome = outcome;
        r.word = outcomeText(outcome);
        r.sourcePath = path;
        r.outputPath = output;
        r.reason = reason;
        observer->pageFinished(r);
    }
}

bool BatchRun::State::mayWrite(OverwriteDecision& decision, int row, int page, const QString& path,
                               const QString& outputPath) {
    const auto exists = [&] {
        return QFileInfo::exists(outputPath) ||
               QFileInfo::exists(naming.casedOutputPath(outputPath));
    };
    const auto question = [&] {
        OverwriteQuestion q;
        q.row = row;
        q.page = page;
        q.sourcePath = path;
        q.outputPath = outputPath;
        q.message = QStringLiteral("Image ") + outputPath +
                    QStringLiteral(" already exists.\r\nDo you want to overwrite it?");
        return ask(q);
    };
    const OverwriteDecision::Verdict verdict = decision.decide(page, exists, question);
    if (verdict.abort)
        isCancelled = true;
    return verdict.process;
}

void BatchRun::State::processPage(int row, const QString& path, int page,
                                  OverwriteDecision& decision, OutputWriter& writer,
                                  QString& documentPath) {
    const bool inDocument = s.singleDocument() && page >= 1;
    // The clock is read once per page, so the path asked about is the path written.
    const NamingState names{lgPhotoIndex, strPhotoCounter, QDateTime::currentDateTime()};
    // A single document keeps the path of its first page, even when the name holds the time.
    const QString outputPath = inDocument && !documentPath.isEmpty()
                                   ? documentPath
                                   : naming.GetOutputFilePath(path, page, names);
    if (inDocument && documentPath.isEmpty())
        documentPath = outputPath;

    if (!mayWrite(decision, row, page, path, outputPath)) {
        finishPage(row, page, path, PageOutcome::Skipped, naming.casedOutputPath(outputPath),
                   QString());
        return;
    }

    // Pages of a document and pages that go through filters are decoded in full; a plain
    // load-resize-write streams unless the output replaces its own source.
    const bool filtering = !job.filters.isEmpty();
    const bool replacesSource = QFileInfo(outputPath) == QFileInfo(path) ||
                                QFileInfo(naming.casedOutputPath(outputPath)) == QFileInfo(path);
    const bool sequential = !filtering && !inDocument && !replacesSource;
    auto image = LoadSourcePhoto(path, page, sequential);
    if (!image) {
        qCWarning(lcBatch) << "cannot read" << path << "-" << QString::fromStdString(image.error());
        finishPage(row, page, path, PageOutcome::Failed, naming.casedOutputPath(outputPath),
                   QString::fromStdString(image.error()), true);
        return;
    }
    if (sequential && !resizeStreams(s, image->width(), image->height())) {
        image = imaging::materialize(image.value());
        if (!image) {
            finishPage(row, page, path, PageOutcome::Failed, naming.casedOutputPath(outputPath),
                       QString::fromStdString(image.error()), true);
            return;
        }
    }
    if (page >= 1)
        lgCurrentPage = page;
    if (filtering) {
        ChainContext context;
        context.status = [this](const QString& text) { status(text); };
        context.isCancelled = [this] { return isCancelled.load(); };
        context.sourcePhotoPath = path;
        ApplyFilterChain(image.value(), job.filters, context);
    }
    status(statusSaving);

    SaveOutcome outcome;
    if (inDocument) {
        outcome = writer.addDocumentPage(path, image.value(), outputPath);
        outcome.path = naming.casedOutputPath(outputPath);
        // The last page completes the document.
        if (outcome.written && page == lgPageCount)
            outcome = writer.finishDocument();
    } else {
        outcome = writer.SaveOutputPhoto(path, image.value(), outputPath);
        if (!outcome.written && sequential) {
            qCDebug(lcBatch) << "streamed write failed, reading in full:" << outcome.reason;
            // A photo decoded on demand shows a damaged file only while it is written; read it
            // in full once to tell a bad photo from a write that failed.
            image = LoadSourcePhoto(path, page, false);
            if (!image) {
                finishPage(row, page, path, PageOutcome::Failed, naming.casedOutputPath(outputPath),
                           QString::fromStdString(image.error()), true);
                return;
            }
            outcome = writer.SaveOutputPhoto(path, image.value(), outputPath);
        }
    }
    finishPage(row, page, path, outcome.written ? PageOutcome::Written : PageOutcome::Failed,
               outcome.path,
               outcome.written
                   ? QString()
                   : (outcome.reason.isEmpty() ? QStringLiteral("not written") : outcome.reason));
}

bool BatchRun::State::canEncodeAhead(int row) const {
    if (row < 0 || row >= job.photos.size())
        return false;
    if (job.countEnabledFilters() != 0 || !outputFormat(s.cboPhotoFormat))
        return false;
    return !isMultiPageKind(leftTrimmed(job.photos[row].Path));
}

std::unique_ptr<Encoding> BatchRun::State::startEncoding(int row) {
    auto e = std::make_unique<Encoding>();
    e->sourcePath = leftTrimmed(job.photos[row].Path);
    // The folder part of every name of this photo; the template cannot add folders of its own
    // (only [Extension] could bring a separator, and then the commit fails like a write would).
    const QString folder = naming.GetOutputFolder(e->sourcePath);
    e->tempPath = folder + QStringLiteral(".vx-batch-%1.tmp")
                               .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
    Encoding* raw = e.get();
    const JobSettings* settings = &s;
    e->done = std::async(std::launch::async, [raw, settings] {
        const auto encode = [&](bool sequential) {
            auto image = LoadSourcePhoto(raw->sourcePath, 1, sequential);
            if (image && !resizeStreams(*settings, image->width(), image->height()))
                image = imaging::materialize(image.value());
            if (!image) {
                raw->readFailed = true;
                raw->reason = QString::fromStdString(image.error());
                return;
            }
            auto prepared = prepareOutputImage(*settings, image.value());
            if (!prepared) {
                raw->reason = QString::fromStdString(prepared.error());
                return;
            }
            const imaging::Status written =
                imaging::writeImage(prepared.value(), local(raw->tempPath),
                                    static_cast<imaging::OutputFormat>(settings->cboPhotoFormat),
                                    encodeOptionsFor(*settings, raw->sourcePath));
            raw->reason = written ? QString() : QString::fromStdString(written.error());
        };
        encode(true);
        // A photo decoded on demand shows a damaged file only while it is written; read it in
        // full once to tell a bad photo from a write that failed.
        if (!raw->readFailed && !raw->reason.isEmpty()) {
            qCDebug(lcBatch) << "streamed write failed, reading in full:" << raw->reason;
            encode(false);
        }
    });
    return e;
}

void BatchRun::State::processEncoded(int row, const QString& path, OverwriteDecision& decision,
                                     std::unique_ptr<Encoding> encoding) {
    const NamingState names{lgPhotoIndex, strPhotoCounter, QDateTime::currentDateTime()};
    const QString outputPath = naming.GetOutputFilePath(path, 0, names);
    if (!mayWrite(decision, row, 0, path, outputPath)) {
        finishPage(row, 0, path, PageOutcome::Skipped, naming.casedOutputPath(outputPath),
                   QString());
        return; // the encoding is dropped with its temporary file
    }
    encoding->done.wait();
    if (encoding->readFailed) {
        qCWarning(lcBatch) << "cannot read" << path << "-" << encoding->reason;
        finishPage(row, 0, path, PageOutcome::Failed, naming.casedOutputPath(outputPath),
                   encoding->reason, true);
        return;
    }
    status(statusSaving);
    if (!encoding->reason.isEmpty()) {
        qCWarning(lcBatch) << "not written:" << outputPath << "-" << encoding->reason;
        finishPage(row, 0, path, PageOutcome::Failed, outputPath, encoding->reason);
        return;
    }
    if (std::rename(local(encoding->tempPath).c_str(), local(outputPath).c_str()) != 0) {
        const QString reason = QStringLiteral("cannot move the output into place: ") +
                               QString::fromLocal8Bit(std::strerror(errno));
        qCWarning(lcBatch) << "not written:" << outputPath << "-" << reason;
        finishPage(row, 0, path, PageOutcome::Failed, outputPath, reason);
        return;
    }
    encoding->tempPath.clear();
    OutputWriter writer(s);
    finishPage(row, 0, path, PageOutcome::Written, writer.applyCaseOption(outputPath), QString());
}

void BatchRun::State::run() {
    const int n = static_cast<int>(job.photos.size());
    if (observer)
        observer->runStarted(n);
    strPhotoCounter = QStringLiteral("0");
    OverwriteDecision decision(s.chkOverwrite, s.singleDocument());
    const QString totalFilters = QString::number(job.countEnabledFilters());
    const QString formatText = outputFormatEntry(s.cboPhotoFormat);
    const QString outputText =
        s.chkOutputSourceFolder ? QStringLiteral("Source photo's folder") : s.txtOutputFolder;
    std::unique_ptr<Encoding> ahead;

    for (int i = 0; i < n; ++i) {
        isMultiPage = false;
        lgCurrentPage = 0;
        lgPageCount = 0;
        lgPhotoIndex = i + 1;
        strPhotoCounter = QString::number(wholeNumberPart(strPhotoCounter) + 1);
        {
            std::lock_guard lock(m);
            summary.photos = i + 1;
        }
        const QString path = leftTrimmed(job.photos[i].Path);
        if (observer) {
            BatchCaptions c;
            c.lbImage = QStringLiteral("Processing Image: ") + GetFileName(path);
            c.lblTotalFilter = QStringLiteral("Total Filters: ") + totalFilters;
            c.lblOutputFormat = QStringLiteral("Output Format: ") + formatText;
            c.lblOutput = QStringLiteral("Output Folder: ") + outputText;
            c.lblStatus = statusReading;
            observer->photoStarted(i, c);
        }

        std::unique_ptr<Encoding> encoding;
        if (ahead && ahead->sourcePath == path)
            encoding = std::move(ahead);
        ahead.reset();
        const int pages = encoding ? 0 : probePageCount(path);
        if (pages >= 2) {
            isMultiPage = true;
            lgPageCount = pages;
        }

        if (!isMultiPage && !encoding && canEncodeAhead(i))
            encoding = startEncoding(i);
        if (encoding) {
            // Read the next photo while this one finishes, unless this photo's output could be
            // that photo's source (it must then be read after this one is written).
            if (canEncodeAhead(i + 1)) {
                const QString next = leftTrimmed(job.photos[i + 1].Path);
                const bool clash = QFileInfo(next).absolutePath() ==
                                       QDir(naming.GetOutputFolder(path)).absolutePath() &&
                                   next.endsWith(naming.getOutputExtension(), Qt::CaseInsensitive);
                if (!clash)
                    ahead = startEncoding(i + 1);
            }
            processEncoded(i, path, decision, std::move(encoding));
        } else if (!isMultiPage) {
            OutputWriter writer(s);
            QString documentPath;
            processPage(i, path, 0, decision, writer, documentPath);
        } else {
            decision.startMultiPagePhoto();
            OutputWriter writer(s);
            QString documentPath;
            for (int j = 1; j <= lgPageCount; ++j) {
                processPage(i, path, j, decision, writer, documentPath);
                if (isCancelled && !s.singleDocument())
                    break;
            }
            // A document whose last page could not be read is still written with the pages
            // it has, rather than dropping the pages that were read.
            if (writer.hasDocument()) {
                const SaveOutcome outcome = writer.finishDocument();
                if (!outcome.written)
                    qCWarning(lcBatch) << "document not written:" << outcome.reason;
            }
        }

        if (isCancelled)
            break;
        if (observer) {
            BatchProgress p;
            p.value = i;
            p.maximum = n;
            p.lblPercentage = percentText(i + 1, n);
            p.lblTotalProcess = QString::number(i + 1) + QStringLiteral(" / ") + QString::number(n);
            observer->progressChanged(p);
        }
    }
    ahead.reset(); // a photo read ahead of a stop is dropped, with its temporary file

    const bool cancelled = isCancelled.load();
    status(cancelled ? statusCancelled : statusCompleted);
    if (!cancelled && actions) {
        if (s.chkOpenFolder)
            actions->openOutputFolder(s.txtOutputFolder);
        if (s.chkNotify)
            actions->playNotifySound();
    }
    decision.endRun();
    BatchSummary result;
    {
        std::lock_guard lock(m);
        summary.cancelled = cancelled;
        result = summary;
    }
    if (observer) {
        BatchProgress p;
        p.value = n;
        p.maximum = n;
        p.lblPercentage = QStringLiteral("100 %");
        p.lblTotalProcess = QString::number(n) + QStringLiteral(" / ") + QString::number(n);
        observer->progressChanged(p);
    }
    finished = true;
    if (observer)
        observer->runFinished(result);
}

BatchRun::BatchRun(Job job) : d(std::make_unique<State>(std::move(job))) {}

BatchRun::~BatchRun() {
    cancel();
    wait();
}

void BatchRun::setObserver(BatchObserver* observer) {
    d->observer = observer;
}
void BatchRun::setOverwriteAnswerer(OverwriteAnswerer* answerer) {
    d->answerer = answerer;
}
void BatchRun::setCompletionActions(BatchCompletionActions* actions) {
    d->actions = actions;
}

void BatchRun::start() {
    if (d->started)
        return;
    d->started = true;
    d->worker = std::thread([this] { d->run(); });
}

void BatchRun::run() {
    if (d->started)
        return;
    d->started = true;
    d->run();
}

void BatchRun::cancel() {
    d->isCancelled = true;
    std::shared_ptr<AnswerSlot> waiting;
    {
        std::lock_guard lock(d->m);
        waiting = d->slot;
    }
    if (waiting) {
        std::lock_guard lock(waiting->m);
        waiting->cv.notify_all();
    }
}

void BatchRun::wait() {
    if (d->worker.joinable())
        d->worker.join();
}

bool BatchRun::isFinished() const {
    return d->finished;
}
bool BatchRun::isCancelled() const {
    return d->isCancelled;
}
const Job& BatchRun::job() const {
    return d->job;
}

BatchSummary BatchRun::summary() const {
    std::lock_guard lock(d->m);
    return d->summary;
}

} // namespace vx
