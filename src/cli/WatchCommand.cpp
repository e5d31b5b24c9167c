#include "cli/WatchCommand.h"

#include "cli/FolderWatch.h"
#include "cli/Interrupt.h"
#include "cli/LinePrinter.h"
#include "core/batch/OutputFolder.h"

#include <QDir>
#include <QFileInfo>

namespace vx::cli {

namespace {

constexpr int exitRefused = 2;
constexpr int exitFolderGone = 1;
constexpr int exitAborted = 3;

// The folder with links resolved as far as it exists, so that two names of one folder compare
// equal even before the output folder is made.
QString realFolder(const QString& folder) {
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest = u'/' + QFileInfo(existing).fileName() + rest;
        existing = QFileInfo(existing).absolutePath();
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

bool isInside(const QString& inner, const QString& outer) {
    return inner == outer || inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
}

void add(BatchSummary& total, const BatchSummary& run) {
    total.written += run.written;
    total.skipped += run.skipped;
    total.failed += run.failed;
    total.interrupted += run.interrupted;
    total.photos += run.photos;
}

} // namespace

int watchFolder(Job job, const WatchOptions& options, const RunRows& run, QTextStream& out,
                QTextStream& err) {
    const QString watched = realFolder(options.folder);
    if (job.settings.chkOutputSourceFolder) {
        err << "vellumix-batch: the project writes each output beside its source; a watched "
               "folder needs an output folder outside it\n";
        return exitRefused;
    }
    const QString output = realFolder(job.settings.txtOutputFolder);
    if (isInside(output, watched)) {
        err << "vellumix-batch: the output folder " << output << " is inside the watched folder "
            << watched << ": its outputs would be taken as new photos\n";
        return exitRefused;
    }
    QString why;
    if (!createOutputFolder(job.settings.txtOutputFolder, &why))
        err << "vellumix-batch: " << why << '\n';
    // Watching starts before the project's own photos run, so nothing that arrives meanwhile
    // is missed.
    FolderWatch watch(watched, options.subfolders, options.settle);
    if (!watch.start(&why)) {
        err << "vellumix-batch: " << why << '\n';
        return exitRefused;
    }
    const QString keptRoot = keptFoldersRoot(job.photos, watched);
    BatchSummary total;
    bool stopped = false;
    if (!job.photos.isEmpty()) {
        const BatchSummary first = run(job, {}, keptRoot);
        add(total, first);
        stopped = first.cancelled;
    }
    if (!stopped) {
        err << "vellumix-batch: watching " << watched << " (Ctrl-C ends)\n";
        err.flush();
    }
    while (!stopped) {
        const QStringList photos = watch.next();
        if (photos.isEmpty())
            break;
        std::vector<bool> rows(static_cast<std::size_t>(job.photos.size()), false);
        for (const QString& photo : photos) {
            job.photos.append(PhotoItem::fromPath(photo));
            rows.push_back(true);
        }
        const BatchSummary summary = run(job, rows, keptRoot);
        add(total, summary);
        stopped = summary.cancelled;
    }
    // A signal is the watch's normal end: the line says Completed.
    out << LinePrinter::summaryLine(total) << '\n';
    out.flush();
    if (watch.gone()) {
        err << "vellumix-batch: the watched folder " << watched << " is gone\n";
        return exitFolderGone;
    }
    // An "Abort" answer ends the watch as it ends a run; a signal is the watch's normal end.
    return stopped && !interruptRequested() ? exitAborted : 0;
}

} // namespace vx::cli
