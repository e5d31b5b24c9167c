#include "core/filters/FilterChain.h"

#include "core/filters/FilterCall.h"
#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterPlan.h"
#include "platform/imaging/Colour.h"
#include "platform/imaging/Region.h"
#include "platform/imaging/StopScope.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcChain, "vellumix.filters.chain")

namespace vx {

namespace {

// One call of the filter's apply function; the previews' marked rectangle limits the filters
// that work inside it.
// Whether a stop cut the step short.
bool runStep(imaging::Image& image, const FilterInfo& info, const FilterItem& item,
             const FilterStep& step, int passes, const ChainContext& context) {
    const FilterCall call{step, passes, context};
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
    if (!status && imaging::StopScope::stopRequested())
        return true;
    // The chain goes on whatever a step's outcome; a developer can see why one failed.
    if (!status)
        qCWarning(lcChain) << item.displayName
                           << "failed:" << QString::fromStdString(status.error());
    return false;
}

} // namespace

bool ApplyFilter(imaging::Image& image, const FilterItem& item, const ChainContext& context) {
    // The cancel test is asked inside the effects too, so that a long one ends early.
    const imaging::StopScope stop(context.isCancelled);
    // Filters, stamps and colours chosen by the user are sRGB.
    image = imaging::toSrgb(image);
    if (image.isNull())
        return false;
    const FilterInfo* info = filterInfoOf(item);
    if (!info)
        return false;
    const QList<FilterStep> steps = planFilter(item, QSize(image.width(), image.height()));
    if (info->layout == ValueLayout::Passes) {
        // The passes are handed over as one call: the imaging layer repeats them, asking the
        // cancel test between them. Progress follows once they are done.
        if (steps.isEmpty())
            return false;
        const int passes = static_cast<int>(steps.size());
        if (runStep(image, *info, item, steps.first(), passes, context))
            return true;
        if (context.passProgress)
            for (int pass = 1; pass <= passes; ++pass)
                context.passProgress(pass, passes);
        return false;
    }
    for (const FilterStep& step : steps)
        if (runStep(image, *info, item, step, 1, context))
            return true;
    return false;
}

bool ApplyFilterChain(imaging::Image& image, const QList<FilterItem>& chain,
                      const ChainContext& context) {
    // A cancel after the last enabled entry leaves the chain whole.
    qsizetype remaining = std::count_if(chain.begin(), chain.end(),
                                        [](const FilterItem& item) { return item.enabled; });
    for (const FilterItem& item : chain) {
        if (item.enabled) {
            if (context.status)
                context.status(QStringLiteral("Status: Applying Filter - ") + item.displayName);
            if (ApplyFilter(image, item, context))
                return true;
            --remaining;
        }
        if (remaining > 0 && context.isCancelled && context.isCancelled())
            return true;
    }
    return false;
}

} // namespace vx
