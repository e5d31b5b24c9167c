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

namespace vx {

// The five captions of the batch window, with their full texts ("Processing Image: x.jpg",
// "Total Filters: 2", "Output Format: JPG - Joint Photographic Expert Group",
// "Output Folder: /home/u/out", "Status: Reading image...").
struct BatchCaptions {
    QString lbImage;
    QString lblTotalFilter;
    QString lblOutputFormat;
    QString lblOutput;
    QString lblStatus;
};

// The progress widgets: the bar (value stays one photo behind the labels until the end),
// "38 %" and "3 / 8".
struct BatchProgress {
    int value = 0;   // ProgressBar1 value
    int maximum = 0; // ProgressBar1 maximum (the number of photos)
    QString lblPercentage;
    QString lblTotalProcess;
};

// The end of one photo (page 0) or one page of a multi-page photo. The window writes its word
// into the Status cell of row `row`; for a multi-page photo later pages overwrite it.
struct PageResult {
    int row = 0;       // 0-based position in the photo list
    int page = 0;      // 0 for a single-page photo, else 1-based
    int pageCount = 0; // 0 for a single-page photo
    PageOutcome outcome = PageOutcome::Written;
    QString word; // outcomeText(outcome), for display: "100 %", "skip", "fail" or "cancelled"
    QString sourcePath;
    QString outputPath; // the path the output went (or would have gone) to, after the case option
    QString reason;     // why a page failed (it could not be read, or was not written)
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

    // The run begins: the bar's maximum is photoCount.
    virtual void runStarted(int photoCount) { (void)photoCount; }
    // A photo begins: all five captions (lblStatus "Status: Reading image...").
    virtual void photoStarted(int row, const BatchCaptions& captions) {
        (void)row;
        (void)captions;
    }
    // lblStatus changes: "Status: Saving image...", "Status: Opening image failed...",
    // "Status: Image Processing Skipped...", "Status: Applying Filter - <name>",
    // "Status: Completed.", "Status: Cancelled.".
    virtual void statusChanged(const QString& lblStatus) { (void)lblStatus; }
    // A photo or page ended (see PageResult).
    virtual void pageFinished(const PageResult& result) { (void)result; }
    // After every photo, and once more at the end with the bar full, "100 %" and "N / N".
    virtual void progressChanged(const BatchProgress& progress) { (void)progress; }
    // The run ended; the window sets its button to BatchButton::Done (enabled again after a
    // cancel).
    // Nothing is called after this.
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
