#pragma once

#include "core/batch/PhotoItem.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace vx {

// One of `count` deterministic slices of a job, for running it on several machines. The slices
// are cut by source photo: the distinct sources of the photo list, in order of their first
// row, go round in turn (the first to slice 0, the second to slice 1, ...), so every page of a
// multi-page source, a single multi-page document, and every row naming the same source stay in
// one slice. Names (counters, index suffixes) are still those of the whole run: a run of a slice
// only leaves out the rows of the other slices.
struct Shard {
    int index = 0; // zero-based, below count
    int count = 1;

    bool whole() const { return count <= 1; }
    // "2/3" (1-based, as written on the command line).
    QString text() const;
};

// For every row of the list, whether it belongs to the shard.
std::vector<bool> rowsOfShard(const QList<PhotoItem>& photos, const Shard& shard);

// The shard of a command line: "K/N" with K from 1 to N, or, when indexVariable is named,
// "/N" with a zero-based index read from that environment variable (a Kubernetes Indexed Job's
// JOB_COMPLETION_INDEX, a Slurm array's SLURM_ARRAY_TASK_ID). Nothing, with the reason in
// *error, when the text or the variable does not name a slice.
std::optional<Shard> parseShard(const QString& text, const QString& indexVariable, QString* error);

} // namespace vx
