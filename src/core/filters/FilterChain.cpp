#include "core/filters/FilterChain.h"

#include "core/filters/FilterCall.h"
#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterPlan.h"
#include "platform/imaging/Colour.h"
#include "platform/imaging/Region.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChain, "vellumix.filters.chain")

namespace vx {

namespace {

// One call of the filter's apply function; the previews' marked rectangle limits the filters
// that work inside it.
void runStep(imaging::Image& image, const FilterInfo& info, const FilterItem& item,
             const FilterStep& step, int passes, const ChainContext& context) {
    const FilterCall call{item, step.args, passes, context};
    imaging::Status status;
    if (info.reach == FilterReach::WholeImage) {
        status = info.apply(image, call);
    } else {
        std::optional<imaging::Rect> region;
        if (context.regionOfInterest) {
            const QRect& r = *context.regionOfInterest;
            region = imaging::Rect{r.x(), r.y(), r.width(), r.height()};
        }
        status = imaging::applyInRegion(image, region,
                                        [&](imaging::Image& img) { return info.apply(img, call); });
    }
    // The chain goes on whatever a step's outcome; a developer can see why one failed.
    if (!status)
        qCWarning(lcChain) << item.displayName
                           << "failed:" << QString::fromStdString(status.error());
}

} // namespace

void ApplyFilter(imaging::Image& image, const FilterItem& item, const ChainContext& context) {
    // Filters, stamps and colours chosen by the user are sRGB.
    image = imaging::toSrgb(image);
    if (image.isNull())
        return;
    const FilterInfo* info = filterInfoOf(item);
    if (!info)
        return;
    const QList<FilterStep> steps = planFilter(item, QSize(image.width(), image.height()));
    if (info->layout == ValueLayout::Passes) {
        // The passes are handed over as one call: the imaging layer does repeats in one go
        // where that gives the same picture faster. Progress follows once they are done.
        if (steps.isEmpty())
            return;
        const int passes = static_cast<int>(steps.size());
        runStep(image, *info, item, steps.first(), passes, context);
        if (context.passProgress)
            for (int pass = 1; pass <= passes; ++pass)
                context.passProgress(pass, passes);
        return;
    }
    for (const FilterStep& step : steps)
        runStep(image, *info, item, step, 1, context);
}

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
