#pragma once

#include "core/batch/BatchPlan.h"
#include "core/batch/Shard.h"

#include <QTextStream>

namespace vx::cli {

// --plan: prints one line per output the run would write (source, page, output path and the
// marks, separated by tabs), then a summary line; writes nothing. Returns the exit code: 0 when
// nothing is marked, 1 otherwise. With a shard, only its rows are printed (the marks still see
// the whole run, so two slices writing one path are found).
int printPlan(const Job& job, const Shard& shard, ExistingOutput existing, QTextStream& out);

} // namespace vx::cli
