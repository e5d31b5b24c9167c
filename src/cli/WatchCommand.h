#pragma once

#include "core/batch/BatchObserver.h"
#include "core/batch/Job.h"

#include <QString>
#include <QTextStream>
#include <chrono>
#include <functional>
#include <vector>

namespace vx::cli {

struct WatchOptions {
    QString folder;
    bool subfolders = false;
    // How long a file written into the folder must stay unchanged after it was closed.
    std::chrono::milliseconds settle{1000};
};

// Runs the rows marked true of the job (the others counted as done before), with the folder
// "Keep subfolders" measures from; returns the run's counts.
using RunRows = std::function<BatchSummary(const Job& job, const std::vector<bool>& rows,
                                           const QString& keptFoldersRoot)>;

// --watch: refuses (exit 2) an output folder inside the watched folder and outputs beside their
// sources, which would be taken as new photos; otherwise makes the output folder (the caller
// has not), runs the project's own photos, then every photo that appears in the folder, each as
// the next row of one long run, until Ctrl-C or SIGTERM. Exit 0 when the watch ends by a signal, 1
// when the folder itself went away, 3 when an "Abort" answer ended it.
int watchFolder(Job job, const WatchOptions& options, const RunRows& run, QTextStream& out,
                QTextStream& err);

} // namespace vx::cli
