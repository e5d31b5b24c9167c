/*
 * Counts the chain's filters whose enabled flag is set.
 */
#include "core/batch/Job.h"

namespace vx {

int Job::countEnabledFilters() const {
    int n = 0;
    for (const FilterItem& f : filters)
        n += f.enabled ? 1 : 0;
    return n;
}

} // namespace vx
