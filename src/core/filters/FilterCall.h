#pragma once

#include "core/filters/FilterChain.h"
#include "core/filters/FilterPlan.h"

namespace vx {

// What a filter's apply function is handed for one call: the step its planner read from the
// FilterValue (arguments, or the stamps' and watermark's settings), the number of passes done
// in this call (pass-count filters), and the chain's context (the Date stamp's photo and
// clock).
struct FilterCall {
    const FilterStep& step;
    int passes = 1;
    const ChainContext& context;

    int arg(int i) const { return static_cast<int>(step.args.value(i)); }
    float argf(int i) const { return static_cast<float>(step.args.value(i)); }
    // The step's settings of that type; null when the step holds none of it.
    template <typename Settings> const Settings* settings() const {
        return std::get_if<Settings>(&step.settings);
    }
};

} // namespace vx
