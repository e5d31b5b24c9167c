#pragma once

#include "core/batch/BatchObserver.h"
#include "core/batch/Job.h"
#include "core/batch/Shard.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

// One run of a job: every photo in list order, every page of multi-page TIFF, GIF and PDF
// sources, read, filtered, named, resized, encoded and written, with the overwrite question and
// cancel. The run works on its own copy of the job, so the owner may keep editing its model.
//
// Use from a window:
//   auto run = std::make_unique<BatchRun>(job);      // a snapshot
//   run->setObserver(&observer);                      // called on the worker thread
//   run->setOverwriteAnswerer(&answerer);             // ditto; reply from the UI thread
//   run->setCompletionActions(&actions);              // ditto
//   run->start();                                     // returns at once
//   ... Cancel button: run->cancel();                  // any thread, returns at once
//   ... observer.runFinished(): the run is over; run->wait() returns at once after it.
// Destroying the BatchRun cancels it and waits for the worker, so the interfaces must outlive
// it (or it must be destroyed first). A run is started once.
class BatchRun {
public:
    explicit BatchRun(Job job);
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // Set before start(); null means: nobody watches / no completion actions. Without an
    // answerer an existing output is skipped (a run without a person never replaces files
    // silently when the job asks to be prompted).
    void setObserver(BatchObserver* observer);
    void setOverwriteAnswerer(OverwriteAnswerer* answerer);
    void setCompletionActions(BatchCompletionActions* actions);
    // Pages in flight at once (read, filtered and encoded on their own threads, committed in
    // list order); 0 means one per processor core, 1 a run one page at a time. Whatever the
    // number, names, counters, questions and reports are those of a run one page at a time.
    void setJobs(int jobs);
    // Bytes the pages in flight may take together, estimated from their headers; one page is
    // always let through.
    void setMemoryBudget(std::uint64_t bytes);
    // Set before start(): only the rows of this slice of the job are processed; the others are
    // passed over as if processed elsewhere, so counters and index suffixes stay those of the
    // whole run.
    void setShard(const Shard& shard);
    // Set before start(), in place of a shard: only the rows marked true are processed, the
    // others are passed over in the same way (a job that grows, rows done in earlier runs).
    void setRows(std::vector<bool> rows);
    // Set before start(): the folder "Keep subfolders" measures from, in place of the deepest
    // folder holding every photo of the job (for photos that are still to come).
    void setKeptFoldersRoot(const QString& root);

    // Runs on a worker thread.
    void start();
    // Runs on the calling thread and returns when the run has ended.
    void run();
    // The Cancel button: the run stops at its next checkpoint (after a filter, a page, a photo);
    // a single multi-page document being built is still completed. Also ends a pending
    // overwrite question as "Abort".
    void cancel();
    // Waits for a started run to end.
    void wait();

    bool isFinished() const;
    bool isCancelled() const;

    // After the end: the job with every row's final Status, and the counts.
    const Job& job() const;
    BatchSummary summary() const;

    struct State;

private:
    std::unique_ptr<State> d;
};

} // namespace vx
