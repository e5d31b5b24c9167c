#pragma once

#include "core/batch/BatchObserver.h"
#include "core/batch/PhotoItem.h"

#include <QFile>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace vx {

// The report of a run: one record per photo or page as it is decided, with its outcome
// ("written", "skipped", "failed", "cancelled"), the reason of a failure, the output's bytes,
// the input and output pixel sizes, the milliseconds it took and the output's format as the
// format list names it ("JPG", "WEBP"; empty for a photo never reached). CSV (a header line,
// then one line per record) for a name ending in ".csv", JSON Lines (one object per line)
// otherwise.
// Every record is flushed as it is written, so a run that is killed leaves the records of
// everything decided until then. A record that does not reach the file (a full disk, a file
// system gone) is a failure of the report: failed() turns true at once, and close() says why,
// naming the report file.
class BatchReport : public BatchObserver {
public:
    enum class Format { Csv, JsonLines };
    static Format formatFor(const QString& path);

    // Opens (replaces) the report file and writes the CSV header; false with the reason.
    bool open(const QString& path, QString* error);
    // Writes one record; thread-safe.
    void add(const PageResult& result);
    // Whether a record (or the header) did not reach the file; any thread.
    bool failed() const { return failed_.load(); }
    // Called once, on the thread that wrote, when the first record does not reach the file
    // (the command line stops its run). Set before the run starts.
    void setFailureAction(std::function<void()> action) { onFailure_ = std::move(action); }
    // Flushes and closes the file; false with the reason when any record did not reach it.
    bool close(QString* error);
    // As the run's observer: a record for every page as it ends.
    void pageFinished(const PageResult& result) override { add(result); }
    // After a cancelled run: a "cancelled" record for every row of `rows` (empty: every row)
    // that has none yet (photos the run never reached).
    void addUnreached(const QList<PhotoItem>& photos, const std::vector<bool>& rows);

    // The report of finished results into any file, as one piece (the batch window's "Save
    // report..."); false with the reason.
    static bool save(const QString& path, const std::vector<PageResult>& results, QString* error);

    // The record of a photo a cancelled run never reached.
    static PageResult unreached(int row, const QString& sourcePath);

    // One record as a line (without the line end) in the format.
    static QString line(const PageResult& result, Format format);
    static QString csvHeader();

private:
    // Writes and flushes one line; notes the first failure. Called under m_.
    void writeLine(const QString& line);
    // Keeps the reason of the first failure; true when this was the first.
    bool noteFailure();

    QFile file_;
    Format format_ = Format::Csv;
    std::atomic<bool> failed_{false};
    std::function<void()> onFailure_;
    QString error_;
    std::vector<bool> seen_; // rows with a record
    std::mutex m_;
};

// The report's word for a page's end: "written", "skipped", "failed", "cancelled".
QString reportOutcome(const PageResult& result);

// Hands every call to each observer in turn (the command line prints lines and writes the
// report from the one run).
class ObserverList : public BatchObserver {
public:
    void add(BatchObserver* o) { list_.push_back(o); }
    void runStarted(int n) override;
    void photoStarted(int row, const QString& sourcePath) override;
    void statusChanged(const QString& s) override;
    void pageFinished(const PageResult& r) override;
    void progressChanged(const BatchProgress& p) override;
    void runFinished(const BatchSummary& s) override;

private:
    std::vector<BatchObserver*> list_;
};

} // namespace vx
