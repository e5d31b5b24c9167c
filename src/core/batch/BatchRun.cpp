#include "core/batch/BatchRun.h"

#include "core/batch/BatchLog.h"
#include "core/batch/BatchTexts.h"
#include "core/batch/OutputFolder.h"
#include "core/batch/OutputNaming.h"
#include "core/batch/OutputWriter.h"
#include "core/batch/OverwriteDecision.h"
#include "core/batch/PageEncoding.h"
#include "core/batch/PageScheduler.h"
#include "core/batch/SourceReader.h"
#include "core/common/Numbers.h"
#include "core/filters/FilterChain.h"
#include "platform/imaging/Loader.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vx {

namespace {

// One overwrite question waiting for its answer.
struct AnswerSlot {
    std::mutex m;
    std::condition_variable cv;
    std::optional<OverwriteAnswer> answer;
    bool closed = false;
};

} // namespace

struct BatchRun::State {
    explicit State(Job j)
        : job(std::move(j)), s(job.settings), naming(s, keptFoldersRoot(job.photos)),
          decision(s.chkOverwrite, s.singleDocument()), scheduler(job, naming, isCancelled) {}

    Job job;
    const JobSettings& s;
    OutputNaming naming;
    OverwriteDecision decision;
    std::atomic<bool> isCancelled{false};
    PageScheduler scheduler;

    BatchObserver* observer = nullptr;
    OverwriteAnswerer* answerer = nullptr;
    BatchCompletionActions* actions = nullptr;

    std::atomic<bool> finished{false};
    std::thread worker;
    bool started = false;

    std::mutex m; // guards slot and summary
    std::shared_ptr<AnswerSlot> slot;
    BatchSummary summary;

    // Run state, read by the naming of every page.
    int photoIndex = 0;   // the row's position from 1
    int photoCounter = 0; // photos counted so far, another slice's included
    bool isMultiPage = false;
    int lgPageCount = 0;

    // The rows of this run's slice of the job (empty: every row).
    std::vector<bool> inShard;
    // The rows the scheduler may encode ahead: the slice's, less those whose output exists when
    // existing outputs are skipped without a question. Those are decided on the run's thread
    // before they are read, instead of being decoded and encoded only to be dropped. Rows up to
    // decidedUntil are decided; a "Skip All" decides the rest again.
    std::vector<bool> encodable;
    int decidedUntil = 0;
    bool skippingUnasked = false;
    void decideAhead(int row);
    bool skippedUnasked(int row, int current);
    // What the report says of the page in hand besides its outcome.
    struct PageFacts {
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        int inputWidth = 0, inputHeight = 0, outputWidth = 0, outputHeight = 0;
    } facts;
    // The pages of a single multi-page document are reported when the document is written or
    // has failed: a page is only written when its document is.
    struct HeldPage {
        int row = 0, page = 0;
        QString path;
        PageOutcome outcome = PageOutcome::Written;
        QString output, reason;
        bool openFailed = false;
        PageFacts facts;
    };
    bool holdingPages = false;
    std::vector<HeldPage> heldPages;
    // A cancel cut the filters of a page of the single document short: the document is dropped.
    bool documentInterrupted = false;
    void finishDocument(OutputWriter& writer);

    void run();
    void processPhoto(int row);
    void processPage(int row, const QString& path, int page, OutputWriter& writer,
                     QString& documentPath);
    void processEncoded(int row, const QString& path, EncodedPhoto& encoding);
    void finishRun();
    OverwriteAnswer ask(const OverwriteQuestion& question);
    // The overwrite decision for one output path (the name the case option gives counts too);
    // an "Abort" cancels the run.
    bool mayWrite(int row, int page, const QString& path, const QString& outputPath);
    void finishPage(int row, int page, const QString& path, PageOutcome outcome,
                    const QString& output, const QString& reason, bool openFailed = false);
    void status(BatchStatus s) { status(statusText(s)); }
    void status(const QString& text) {
        if (observer)
            observer->statusChanged(text);
    }
    NamingState namingState() const {
        // The clock is read once per page, so the path asked about is the path written.
        return {photoIndex, photoCounter, QDateTime::currentDateTime()};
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
    if (holdingPages) {
        heldPages.push_back({row, page, path, outcome, output, reason, openFailed, facts});
        return;
    }
    job.photos[row].status = outcome;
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
        case PageOutcome::Cancelled:
            ++summary.interrupted;
            break;
        }
    }
    if (outcome == PageOutcome::Skipped)
        status(BatchStatus::Skipped);
    else if (openFailed)
        status(BatchStatus::OpenFailed);
    if (observer) {
        PageResult r;
        r.row = row;
        r.page = page;
        r.pageCount = isMultiPage ? lgPageCount : 0;
        r.outcome = outcome;
        r.sourcePath = path;
        r.outputPath = output;
        r.reason = reason;
        r.cancelled = isCancelled.load() && outcome != PageOutcome::Written;
        r.inputWidth = facts.inputWidth;
        r.inputHeight = facts.inputHeight;
        if (outcome == PageOutcome::Written) {
            r.outputWidth = facts.outputWidth;
            r.outputHeight = facts.outputHeight;
            const QFileInfo written(output);
            r.outputBytes = written.isFile() ? written.size() : 0;
        }
        r.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - facts.start)
                             .count();
        observer->pageFinished(r);
    }
}

bool BatchRun::State::mayWrite(int row, int page, const QString& path, const QString& outputPath) {
    const auto exists = [&] {
        return outputExists(outputPath, naming.casedOutputPath(outputPath));
    };
    const auto question = [&] {
        return ask({row, page, path, outputPath, overwriteMessage(outputPath)});
    };
    const OverwriteDecision::Verdict verdict = decision.decide(page, exists, question);
    if (verdict.abort)
        isCancelled = true;
    return verdict.process;
}

void BatchRun::State::processPage(int row, const QString& path, int page, OutputWriter& writer,
                                  QString& documentPath) {
    facts = {};
    const bool inDocument = s.singleDocument() && page >= 1;
    // A single document keeps the path of its first page, even when the name holds the time.
    const QString outputPath = inDocument && !documentPath.isEmpty()
                                   ? documentPath
                                   : naming.GetOutputFilePath(path, page, namingState());
    if (inDocument && documentPath.isEmpty())
        documentPath = outputPath;
    const QString casedPath = naming.casedOutputPath(outputPath);

    if (!mayWrite(row, page, path, outputPath)) {
        finishPage(row, page, path, PageOutcome::Skipped, casedPath, QString());
        return;
    }

    // Pages of a document and pages that go through filters are decoded in full; a plain
    // load-resize-write streams unless the output replaces its own source.
    const bool filtering = !job.filters.isEmpty();
    const bool replacesSource = outputReplacesSource(outputPath, casedPath, path);
    const PageRead how{!filtering && !inDocument && !replacesSource, !filtering};
    PageWarnings warnings;
    // A single document is completed after a cancel that came outside its filters: the pages
    // that start after it keep their whole chain.
    const bool stoppable = !(inDocument && isCancelled.load());
    bool interrupted = false;
    const auto applyFilters = [&](imaging::Image& image) {
        facts.inputWidth = image.sourceWidth();
        facts.inputHeight = image.sourceHeight();
        if (filtering) {
            ChainContext context;
            context.status = [this](const QString& text) { status(text); };
            if (stoppable)
                context.isCancelled = [this] { return isCancelled.load(); };
            context.sourcePhotoPath = path;
            context.warning = [&warnings](const QString& text) { warnings.add(text); };
            interrupted = ApplyFilterChain(image, job.filters, context);
        }
        if (!interrupted)
            status(BatchStatus::Saving);
    };
    SaveOutcome outcome;
    const auto write = [&](const imaging::Image& image) {
        // A photo with part of its chain is never written.
        if (interrupted)
            return QStringLiteral("cancelled");
        if (inDocument) {
            outcome = writer.addDocumentPage(path, image, outputPath);
            outcome.path = casedPath;
            facts.outputWidth = outcome.width;
            facts.outputHeight = outcome.height;
        } else {
            outcome = writer.SaveOutputPhoto(path, image, outputPath);
            facts.outputWidth = outcome.width;
            facts.outputHeight = outcome.height;
        }
        if (outcome.written)
            return QString();
        return outcome.reason.isEmpty() ? QStringLiteral("not written") : outcome.reason;
    };
    const PageEncoded encoded = encodePage(s, path, page, how, applyFilters, write);
    if (interrupted) {
        qCInfo(lcBatch) << "cancelled inside the filters, not written:" << path;
        documentInterrupted = documentInterrupted || inDocument;
        finishPage(row, page, path, PageOutcome::Cancelled, casedPath,
                   QStringLiteral("cancelled inside the filters"));
        return;
    }
    if (encoded.readFailed) {
        qCWarning(lcBatch) << "cannot read" << path << "-" << encoded.reason;
        finishPage(row, page, path, PageOutcome::Failed, casedPath, encoded.reason, true);
        return;
    }
    if (!encoded.ok()) {
        finishPage(row, page, path, PageOutcome::Failed, outcome.path, encoded.reason);
        return;
    }
    if (!warnings.texts.isEmpty())
        qCWarning(lcBatch) << "written with warnings:" << path << "-" << warnings.reason();
    finishPage(row, page, path, PageOutcome::Written, outcome.path, warnings.reason());
}

void BatchRun::State::processEncoded(int row, const QString& path, EncodedPhoto& encoding) {
    facts = {};
    const QString outputPath = naming.GetOutputFilePath(path, 0, namingState());
    if (!mayWrite(row, 0, path, outputPath)) {
        // The encoding is dropped with its temporary file.
        finishPage(row, 0, path, PageOutcome::Skipped, naming.casedOutputPath(outputPath),
                   QString());
        return;
    }
    const PageEncoded& encoded = encoding.result();
    if (encoding.interrupted()) {
        // Dropped with its temporary file.
        qCInfo(lcBatch) << "cancelled inside the filters, not written:" << path;
        finishPage(row, 0, path, PageOutcome::Cancelled, naming.casedOutputPath(outputPath),
                   QStringLiteral("cancelled inside the filters"));
        return;
    }
    // Encoded on another thread: the sizes come from there, and the page's time is the
    // encoding's and what is done with it from here.
    const EncodedPhoto::Facts& ahead = encoding.facts();
    facts.start = std::chrono::steady_clock::now() - ahead.took;
    facts.inputWidth = ahead.inputWidth;
    facts.inputHeight = ahead.inputHeight;
    facts.outputWidth = ahead.outputWidth;
    facts.outputHeight = ahead.outputHeight;
    if (encoded.readFailed) {
        qCWarning(lcBatch) << "cannot read" << path << "-" << encoded.reason;
        finishPage(row, 0, path, PageOutcome::Failed, naming.casedOutputPath(outputPath),
                   encoded.reason, true);
        return;
    }
    // The filters ran ahead; their statuses show now, and a cancel among them ends the list
    // where the chain would have stopped. The photo keeps the whole chain.
    for (const QString& text : encoding.filterStatuses()) {
        status(text);
        if (isCancelled)
            break;
    }
    status(BatchStatus::Saving);
    if (!encoded.ok()) {
        qCWarning(lcBatch) << "not written:" << outputPath << "-" << encoded.reason;
        finishPage(row, 0, path, PageOutcome::Failed, outputPath, encoded.reason);
        return;
    }
    const SaveOutcome committed = encoding.commit(OutputWriter(s), outputPath);
    if (!committed.written) {
        finishPage(row, 0, path, PageOutcome::Failed, committed.path, committed.reason);
        return;
    }
    if (!encoding.warnings().texts.isEmpty())
        qCWarning(lcBatch) << "written with warnings:" << path << "-"
                           << encoding.warnings().reason();
    finishPage(row, 0, path, PageOutcome::Written, committed.path, encoding.warnings().reason());
}

void BatchRun::State::processPhoto(int row) {
    photoIndex = row + 1;
    ++photoCounter;
    {
        std::lock_guard lock(m);
        ++summary.photos; // this run's rows only: a shard does not count the others'
    }
    const QString path = job.photos[row].sourcePath();
    if (observer)
        observer->photoStarted(row, path);
    status(BatchStatus::Reading);
    // Subfolders kept below the output folder are made as photos need them; a failure shows
    // as the write's own.
    if (naming.keepsFolders())
        createOutputFolder(naming.GetOutputFolder(path));

    if (const std::unique_ptr<EncodedPhoto> encoding = scheduler.take(row)) {
        isMultiPage = false;
        lgPageCount = 0;
        processEncoded(row, path, *encoding);
        return;
    }
    const int pages = probePageCount(path);
    isMultiPage = pages >= 2;
    lgPageCount = isMultiPage ? pages : 0;
    OutputWriter writer(s);
    QString documentPath;
    if (!isMultiPage) {
        processPage(row, path, 0, writer, documentPath);
        return;
    }
    decision.startMultiPagePhoto();
    holdingPages = s.singleDocument();
    documentInterrupted = false;
    for (int page = 1; page <= lgPageCount; ++page) {
        processPage(row, path, page, writer, documentPath);
        if (isCancelled && (!s.singleDocument() || documentInterrupted))
            break;
    }
    finishDocument(writer);
}

void BatchRun::State::finishDocument(OutputWriter& writer) {
    QString notWritten;
    if (documentInterrupted) {
        // A page of it holds part of its chain: nothing of the document is written.
        writer.discardDocument();
    } else if (writer.hasDocument()) {
        // A document whose last page could not be read is still written with the pages it
        // has, rather than dropping the pages that were read.
        const SaveOutcome outcome = writer.finishDocument();
        if (!outcome.written) {
            notWritten = outcome.reason.isEmpty() ? QStringLiteral("not written") : outcome.reason;
            qCWarning(lcBatch) << "document not written:" << notWritten;
        }
    }
    holdingPages = false;
    std::vector<HeldPage> pages = std::move(heldPages);
    heldPages.clear();
    for (HeldPage& p : pages) {
        if (documentInterrupted && p.outcome == PageOutcome::Written) {
            p.outcome = PageOutcome::Cancelled;
            p.reason = QStringLiteral("cancelled: the document was not written");
        } else if (!notWritten.isEmpty() && p.outcome == PageOutcome::Written) {
            p.outcome = PageOutcome::Failed;
            p.reason = QStringLiteral("the document was not written: ") + notWritten;
        }
        facts = p.facts;
        finishPage(p.row, p.page, p.path, p.outcome, p.output, p.reason, p.openFailed);
    }
}

bool BatchRun::State::skippedUnasked(int row, int current) {
    const QString& path = job.photos[row].sourcePath();
    // The name the row will get: every row counts, so its counter is this many rows on. A
    // name that reads the clock may differ when the row's turn comes: left to the run then.
    const int counter = photoCounter + (row - current) + 1;
    const QDateTime now = QDateTime::currentDateTime();
    const QString output = naming.GetOutputFilePath(path, 0, {row + 1, counter, now});
    if (output != naming.GetOutputFilePath(path, 0, {row + 1, counter, now.addDays(1).addSecs(1)}))
        return false;
    return outputExists(output, naming.casedOutputPath(output));
}

void BatchRun::State::decideAhead(int current) {
    const int jobs = scheduler.jobs();
    if (jobs < 2)
        return;
    const bool skipping = decision.skipsExistingUnasked(
        answerer ? answerer->standingAnswer() : std::optional(OverwriteAnswer::Skip));
    if (!skipping)
        return;
    if (!skippingUnasked) {
        skippingUnasked = true;
        decidedUntil = current;
        if (encodable.empty())
            encodable = inShard.empty() ? std::vector<bool>(job.photos.size(), true) : inShard;
    }
    // The scheduler looks 8 photos a job past the run's; decided in steps, so that the rows it
    // is given are copied once every few hundred photos.
    const int n = static_cast<int>(job.photos.size());
    if (decidedUntil > current + 8 * jobs + 1)
        return;
    const int until = std::min(n, current + 8 * jobs + 256);
    for (int row = decidedUntil; row < until; ++row) {
        if (encodable[static_cast<std::size_t>(row)] && skippedUnasked(row, current))
            encodable[static_cast<std::size_t>(row)] = false;
    }
    decidedUntil = until;
    scheduler.setRows(encodable);
}

void BatchRun::State::run() {
    const int n = static_cast<int>(job.photos.size());
    if (observer)
        observer->runStarted(n);
    for (int row = 0; row < n; ++row) {
        if (!inShard.empty() && !inShard[static_cast<std::size_t>(row)]) {
            // Another slice's photo: counted, so that the names of this slice's stay those of
            // the whole run.
            ++photoCounter;
            continue;
        }
        decideAhead(row);
        processPhoto(row);
        if (isCancelled)
            break;
        if (observer)
            observer->progressChanged({row + 1, n, false});
    }
    scheduler.drop();      // photos encoded ahead of a stop are dropped, with their temporary files
    closeSourceDocument(); // a run that stopped before a document's last page keeps none open
    finishRun();
}

void BatchRun::State::finishRun() {
    const bool cancelled = isCancelled.load();
    status(cancelled ? BatchStatus::Cancelled : BatchStatus::Completed);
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
        const int n = static_cast<int>(job.photos.size());
        observer->progressChanged({n, n, true});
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
void BatchRun::setJobs(int jobs) {
    d->scheduler.setJobs(jobs);
}
void BatchRun::setMemoryBudget(std::uint64_t bytes) {
    d->scheduler.setMemoryBudget(bytes);
}
void BatchRun::setShard(const Shard& shard) {
    d->inShard = shard.whole() ? std::vector<bool>() : rowsOfShard(d->job.photos, shard);
    d->scheduler.setRows(d->inShard);
}

void BatchRun::setRows(std::vector<bool> rows) {
    d->inShard = std::move(rows);
    d->scheduler.setRows(d->inShard);
}

void BatchRun::setKeptFoldersRoot(const QString& root) {
    d->naming.setSourceRoot(root);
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
