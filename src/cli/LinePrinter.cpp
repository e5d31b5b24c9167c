#include "cli/LinePrinter.h"

namespace vx::cli {

void LinePrinter::pageFinished(const PageResult& r) {
    std::lock_guard lock(m);
    clearBar();
    const bool failed = r.outcome == PageOutcome::Failed;
    // A written page with a reason was written with warnings (a watermark image missing, ...):
    // shown even when quiet, so that such outputs never go out unnoticed.
    const bool warned = r.outcome == PageOutcome::Written && !r.reason.isEmpty();
    // So is a photo a cancel left unwritten.
    const bool cancelled = r.outcome == PageOutcome::Cancelled;
    if (!quiet || failed || cancelled) {
        out << r.word << '\t' << r.sourcePath << '\t' << r.outputPath << '\n';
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
    if (!bar || progress.maximum <= 0)
        return;
    constexpr int width = 30;
    const int filled = progress.value * width / progress.maximum;
    err << "\r[" << QString(filled, u'#') << QString(width - filled, u' ') << "] "
        << progress.lblPercentage << "  " << progress.lblTotalProcess;
    err.flush();
    shown = true;
}

} // namespace vx::cli
