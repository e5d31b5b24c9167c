#pragma once

#include "core/batch/BatchObserver.h"

#include <QTextStream>
#include <mutex>

namespace vx::cli {

// Prints the lines of a run: one per photo or page as it ends, failures with their reason, and
// a progress bar on standard error when that is a terminal.
class LinePrinter : public BatchObserver {
public:
    LinePrinter(QTextStream& out, QTextStream& err, bool quiet, bool bar)
        : out(out), err(err), quiet(quiet), bar(bar) {}

    void pageFinished(const PageResult& r) override;
    void progressChanged(const BatchProgress& p) override;
    void runFinished(const BatchSummary&) override;
    // Around a question on the terminal.
    void pauseBar();

    // The last line of a run: "Status: Completed. 3 written, 0 skipped, 1 failed, 0 cancelled."
    // (pages; cancelled: those a cancel left unwritten), or "Status: Cancelled. ...".
    static QString summaryLine(const BatchSummary& summary);

private:
    void clearBar();
    void drawBar();

    QTextStream& out;
    QTextStream& err;
    bool quiet;
    bool bar;
    bool shown = false;
    BatchProgress progress;
    std::mutex m;
};

} // namespace vx::cli
