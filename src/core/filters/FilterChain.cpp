#include "core/filters/FilterChain.h"

namespace vx {

void ApplyFilter(imaging::Image&, const FilterItem&, const ChainContext&) {}

bool ApplyFilterChain(imaging::Image& image, const QList<FilterItem>& chain,
                      const ChainContext& context) {
    for (const FilterItem& item : chain) {
        if (item.enabled) {
            if (context.status)
                context.status(QStringLiteral("Status: Applying Filter - ") + item.displayName);
            ApplyFilter(image, item, context);
        }
        if (context.isCancelled && context.isCancelled())
            return true;
    }
    return false;
}

} // namespace vx
