#include "core/preview/ChainCheckpoint.h"

#include "core/filters/FilterCatalogue.h"

#include <algorithm>

namespace vx::preview {

namespace {

// Whether the entry's result depends on nothing but the pixels and its own settings.
bool repeatable(const FilterItem& item) {
    const FilterInfo* info = filterInfoOf(item);
    if (!item.enabled || !info)
        return true; // changes nothing
    return info->kind != FilterKind::Date && info->kind != FilterKind::WatermarkImage;
}

bool startsWith(const QList<FilterItem>& chain, const QList<FilterItem>& prefix) {
    return prefix.size() <= chain.size() && std::equal(prefix.begin(), prefix.end(), chain.begin());
}

} // namespace

bool applyChainPart(imaging::Image& image, const QList<FilterItem>& chain, int from, int to,
                    const ChainContext& context, const std::function<void(int position)>& starts) {
    ChainContext part = context;
    if (starts) {
        QList<int> positions;
        for (int i = from; i < to; ++i)
            if (chain[i].enabled)
                positions << i;
        part.status = [&context, &starts, positions, next = 0](const QString& text) mutable {
            if (next < positions.size())
                starts(positions[next++]);
            if (context.status)
                context.status(text);
        };
    }
    return ApplyFilterChain(image, chain.mid(from, to - from), part);
}

void ChainCheckpoint::clear() {
    *this = {};
}

int ChainCheckpoint::keepBefore(const Input& input, const QList<FilterItem>& chain) const {
    const int n = int(chain.size());
    int at = -1;
    if (input == lastInput_ && !lastChain_.isEmpty()) {
        // The first entry that differs from the last chain is the one being edited.
        const auto mismatch =
            std::mismatch(chain.begin(), chain.end(), lastChain_.begin(), lastChain_.end());
        at = int(mismatch.first - chain.begin());
        if (at == n) // the same chain again (or a shorter one): keep where it was
            at = std::min(keptEntries(), n);
    }
    if (at < 0) {
        // A chain seen for the first time: the last enabled entry is the likeliest to change.
        at = 0;
        for (int i = 0; i < n; ++i)
            if (chain[i].enabled)
                at = i;
    }
    // Never past an entry that reads more than its settings.
    for (int i = 0; i < at; ++i)
        if (!repeatable(chain[i]))
            return i;
    return at;
}

bool ChainCheckpoint::apply(imaging::Image& image, const Input& input,
                            const QList<FilterItem>& chain, const ChainContext& context,
                            const std::function<void(int position)>& starts) {
    const int keepAt = keepBefore(input, chain);
    lastInput_ = input;
    lastChain_ = chain;
    reused_ = 0;
    if (valid_ && input == input_ && startsWith(chain, applied_)) {
        reused_ = int(applied_.size());
        image = kept_;
    } else {
        valid_ = false;
        kept_ = {}; // another page or chain: let go of the old picture at once
        applied_.clear();
    }
    int done = reused_;
    if (keepAt > done) {
        if (applyChainPart(image, chain, done, keepAt, context, starts))
            return true;
        if (context.isCancelled && context.isCancelled())
            return true;
        kept_ = image;
        applied_ = chain.mid(0, keepAt);
        input_ = input;
        valid_ = true;
        done = keepAt;
    }
    return applyChainPart(image, chain, done, int(chain.size()), context, starts);
}

} // namespace vx::preview
