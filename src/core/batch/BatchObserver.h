#pragma once

// The interfaces through which a batch run talks to whoever shows it: the batch window, the
// command line, or a test. All of them are called on the run's worker thread; a window
// implementation forwards each call to its user-interface thread (queued signals) and only
// displays. The value structs are small and copyable for that purpose. No call may wait for the
// user-interface thread: that thread may itself be waiting for the run to end (a window that
// closes destroys its BatchRun, which cancels and joins the worker).

#include "core/batch/BatchStates.h"

#include <QString>
#include <functional>
#include <optional>

namespace vx {

// How far a run is, in photos: `done` of `total` have ended. When the run ends (completed or
// cancelled) `ended` is set and `done` equals `total`.
struct BatchProgress {
    int done = 0;
    int total = 0;
    bool ended = false;
};

// The end of one photo (page 0) or one page of a multi-page photo: the row's status becomes
// outcomeText(outcome); for a multi-page photo later pages overwrite it.
struct PageResult {
    int row = 0;       // 0-based position in the photo list
    int page = 0;      // 0 for a single-page photo, else 1-based
    int pageCount = 0; // 0 for a single-page photo
    PageOutcome outcome = PageOutcome::Written;
    QString sourcePath;
    QString outputPath; // the path the output went (or would have gone) to, after the case option
    // Why a page failed or was cancelled; for a written page, its warnings (a watermark image
    // missing, a stamp's font not installed), "; " between them.
    QString reason;
    // For the run's report: the run was cancelled when this page ended unwritten; the read
    // page's pixel size (before filters) and the written one's (0 when not known); the output's
    // bytes once it is complete on disk (the last page of a single document carries the
    // document's); the time from the start of the page (or photo) to its end.
    bool cancelled = false;
    int inputWidth = 0;
    int inputHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    qint64 outputBytes = 0;
    qint64 milliseconds = 0;

    // Written, but without all its filter chain asked for.
    bool hasWarnings() const { return outcome == PageOutcome::Written && !reason.isEmpty(); }
};

// The counts of a finished run, by page (a single-page photo counts as one page).
struct BatchSummary {
    bool cancelled = false; // Cancel, Abort, or the owner's destructor
    int written = 0;        // PageOutcome::Written
    int skipped = 0;        // PageOutcome::Skipped
    int failed = 0;         // PageOutcome::Failed
    int interrupted = 0;    // PageOutcome::Cancelled
    int photos = 0;         // photos started
};

class BatchObserver {
public:
    virtual ~BatchObserver() = default;

    // The run begins with photoCount photos.
    virtual void runStarted(int photoCount) { (void)photoCount; }
    // Photo `row` of the job begins.
    virtual void photoStarted(int row, const QString& sourcePath) {
        (void)row;
        (void)sourcePath;
    }
    // The run's status text changes: statusText(BatchStatus) for its fixed steps, and
    // "Status: Applying Filter - <name>" from the filter chain.
    virtual void statusChanged(const QString& status) { (void)status; }
    // A photo or page ended (see PageResult).
    virtual void pageFinished(const PageResult& result) { (void)result; }
    // After every photo, and once more when the run ends (`ended`, every photo done).
    virtual void progressChanged(const BatchProgress& progress) { (void)progress; }
    // The run ended. Nothing is called after this.
    virtual void runFinished(const BatchSummary& summary) { (void)summary; }
};

struct OverwriteQuestion {
    int row = 0;
    int page = 0;       // 0 for a single-page photo
    QString sourcePath; // the photo
    QString outputPath; // the existing output (the document's path in single-document mode)
    QString message;    // "Image <outputPath> already exists.\r\nDo you want to overwrite it?"
};

// Hands the answer back to the waiting run. Thread-safe; call it once (later calls, and calls
// after the run has ended, are ignored).
using OverwriteReply = std::function<void(OverwriteAnswer)>;

// Asks whether an existing output is replaced. Called on the worker thread; the run then waits
// until `reply` is called or the run is cancelled (which counts as "Abort"). An implementation
// may answer at once from inside askOverwrite, or show a window on another thread and reply from
// there. Never block the user-interface thread on the worker.
class OverwriteAnswerer {
public:
    virtual ~OverwriteAnswerer() = default;
    virtual void askOverwrite(const OverwriteQuestion& question, OverwriteReply reply) = 0;
    // The answer every question gets without anyone being asked, when there is one (a command
    // line told to skip or replace): the run may then decide before it reads a photo.
    virtual std::optional<OverwriteAnswer> standingAnswer() const { return std::nullopt; }
};

// What a completed (not cancelled) run does at its end, in this order, when the job's switches
// ask for it: open the output folder (always the folder named in txtOutputFolder), then play
// notify.wav of the data folder once. Called on the worker thread, after the "Status:
// Completed." status and before the final progress; the window performs them on its own thread.
class BatchCompletionActions {
public:
    virtual ~BatchCompletionActions() = default;
    virtual void openOutputFolder(const QString& folder) = 0;
    virtual void playNotifySound() = 0;
};

} // namespace vx
