#include "cli/LinePrinter.h"

#include "core/batch/BatchTexts.h"

namespace vx::cli {

void LinePrinter::pageFinished(const PageResult& r) {
    std::lock_guard lock(m);
    clearBar();
    const bool failed = r.outcome == PageOutcome::Failed;
    // Warnings (a watermark image missing, ...) show even when quiet, so that such outputs never
    // go out unnoticed.
    const bool warned = r.hasWarnings();
    // So is a photo a cancel left unwritten.
    const bool cancelled = r.outcome == PageOutcome::Cancelled;
    if (!quiet || failed || cancelled) {
        out << outcomeText(r.outcome) << '\t' << r.sourcePath << '\t' << r.outputPath << '\n';
        out.flush();
    }
    if (failed || warned) {
        err << "vellumix-batch: " << r.sourcePath;
        if (r.page > 0)
            err << " (page " << r.page << ')';
        if (warned)
            err << ": warning: " << r.reason << '\n';
        else
            err << ": " << (r.reason.isEmpty() ? QStringLiteral("cannot be read") : r.reason)
                << '\n';
        err.flush();
    }
    drawBar();
}

void LinePrinter::progressChanged(const BatchProgress& p) {
    std::lock_guard lock(m);
    progress = p;
    drawBar();
}

void LinePrinter::runFinished(const BatchSummary&) {
    std::lock_guard lock(m);
    clearBar();
    bar = false;
}

QString LinePrinter::summaryLine(const BatchSummary& s) {
    return statusText(s.cancelled ? BatchStatus::Cancelled : BatchStatus::Completed) +
           QStringLiteral(" %1 written, %2 skipped, %3 failed, %4 cancelled.")
               .arg(s.written)
               .arg(s.skipped)
               .arg(s.failed)
               .arg(s.interrupted);
}

void LinePrinter::pauseBar() {
    std::lock_guard lock(m);
    clearBar();
}

void LinePrinter::clearBar() {
    if (bar && shown) {
        err << "\r\033[K";
        err.flush();
        shown = false;
    }
}

void LinePrinter::drawBar() {
    if (!bar || progress.total <= 0)
        return;
    constexpr int width = 30;
    const int filled = progress.done * width / progress.total;
    err << "\r[" << QString(filled, u'#') << QString(width - filled, u' ') << "] "
        << percentText(progress) << "  " << countText(progress);
    err.flush();
    shown = true;
}

} // namespace vx::cli
