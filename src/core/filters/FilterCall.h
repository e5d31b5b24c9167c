#pragma once

#include "core/filters/FilterChain.h"
#include "core/filters/FilterItem.h"

#include <QList>

namespace vx {

// What a filter's apply function is handed for one call: the arguments its planner read from
// the FilterValue, the number of passes done in this call (pass-count filters), and the chain's
// context (the Date stamp's photo and clock). The stamps and the watermark image read their own
// FilterValue from the item.
struct FilterCall {
    const FilterItem& item;
    const QList<double>& args;
    int passes = 1;
    const ChainContext& context;

    int arg(int i) const { return static_cast<int>(args.value(i)); }
    float argf(int i) const { return static_cast<float>(args.value(i)); }
};

} // namespace vx
