#pragma once

#include "core/batch/Job.h"
#include "core/batch/OutputNaming.h"
#include "core/batch/PhotoWorkers.h"
#include "core/batch/ReadAhead.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vx {

// Which photos of a run are encoded on other threads, and how many at once. Single-page photos
// of a job with a one-file output format are read, filtered and encoded up to `jobs` at a time
// on `jobs` worker threads, with up to as many more handed out to follow them (the photo the
// run is at counts), as long as the estimated memory of those in flight stays within the
// budget; the run commits each in list order. Every other photo (multi-page sources, and every
// photo when jobs is 1) goes the run's ordinary way, one page after another on the run's
// thread, while later photos keep encoding.
//
// A photo is not started while an earlier photo that is not yet committed could write its
// source (an output folder and extension that match it): it is then read after that photo,
// as a one-at-a-time run reads it.
//
// Used from the run's thread only; the encodings run on `jobs` worker threads that live as long
// as the scheduler.
class PageScheduler {
public:
    // 1 GiB: two dozen 24-megapixel photos decoded in full, or one 16k x 16k.
    static constexpr std::uint64_t kDefaultMemoryBudget = 1ull << 30;

    PageScheduler(const Job& job, const OutputNaming& naming, const std::atomic<bool>& cancelled);

    // Pages in flight at once; 0 or less means one per core. Set before the first take().
    void setJobs(int jobs);
    int jobs() const { return jobs_; }
    // Bytes the photos in flight may take together (estimated from their headers). One photo is
    // always let through, however large.
    void setMemoryBudget(std::uint64_t bytes) { budget_ = bytes; }

    // The rows this run processes (a shard's slice; empty: every row). Others are neither
    // encoded nor waited for.
    void setRows(std::vector<bool> rows) { rows_ = std::move(rows); }

    // The encoding of photo `row` (0-based) when it is encoded by the scheduler, null when it
    // goes the ordinary way. Later photos are started meanwhile. Rows are taken in order.
    std::unique_ptr<EncodedPhoto> take(int row);
    // Drops everything in flight, with the temporary files.
    void drop();
    // Photos started ahead of the one the run is at, and the bytes the budget counts for all
    // in flight (that one included).
    int photosAhead() const { return static_cast<int>(inFlight_.size()); }
    std::uint64_t bytesInFlight() const;

    // The number of processor cores (at least 1).
    static int cores();

private:
    struct Flight {
        std::unique_ptr<EncodedPhoto> photo;
        std::uint64_t bytes = 0;
    };

    // Photos handed out per job while the workers encode the photo the run is at.
    static constexpr int kQueuedPerJob = 2;

    bool processed(int row) const;
    bool applies(int row) const;
    // Whether photo `earlier`'s outputs could be photo `later`'s source.
    bool mayWriteSourceOf(int earlier, int later) const;
    std::uint64_t estimate(int row) const;
    void fill(int current, bool currentOnWorkers);
    std::unique_ptr<EncodedPhoto> startPhoto(int row);

    const Job& job_;
    const OutputNaming& naming_;
    const std::atomic<bool>& cancelled_;
    int jobs_;
    std::uint64_t budget_ = kDefaultMemoryBudget;
    std::vector<bool> rows_;
    PhotoWorkers workers_;           // before the photos: they are given up before it ends
    std::map<int, Flight> inFlight_; // photos after the one the run is at
    std::uint64_t currentBytes_ = 0; // the photo the run is at, until the next take()
    int nextRow_ = 0;                // the first row not yet looked at for starting
    // Whether a source folder and an output folder are one folder, by their pair, for the run.
    mutable QHash<std::pair<QString, QString>, bool> sameFolders_;
};

} // namespace vx
