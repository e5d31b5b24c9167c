#pragma once

#include <QStringList>
#include <QTextStream>

namespace vx::cli {

// vellumix-batch [--on-exists=ask|replace|skip|abort] [--quiet] PROJECT.vlmx: runs a saved job
// without windows on the batch engine, as the batch window would.
// Exit codes: 0 completed without a "fail"; 1 completed with at least one "fail"; 2 bad
// arguments, or a project that cannot be loaded completely (nothing is processed); 3 cancelled
// (Ctrl-C) or aborted at the overwrite question.
int runBatch(const QStringList& args, QTextStream& out, QTextStream& err);

// The --help lines of this command.
QString batchUsage();

} // namespace vx::cli
