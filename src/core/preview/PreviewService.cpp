/*
 * Loads a photo page for preview, decoding it in full or reduced to fit a side, and converts it to
 * sRGB. render applies either one filter or a whole chain to the page's pixels. A chain goes
 * through a ChainCheckpoint when one is given, so unchanged leading entries are not recomputed.
 * The result is then fitted to maxSide and converted to RGBA8 for display. hasStandIn decides when
 * a request should also run on a scaled copy, and standInRequest builds that request with its
 * filters and marked rectangle scaled to the copy.
 */
#include "core/preview/PreviewService.h"

#include "core/batch/SourceReader.h"
#include "core/common/Numbers.h"
#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "core/preview/ChainCheckpoint.h"
#include "platform/imaging/Colour.h"

#include <algorithm>

namespace vx::preview {

imaging::Result<PreviewPage> loadPage(const QString& path, int page, int fitSide) {
    // Decoded in full, as the batch decodes every page that goes through filters.
    std::function<imaging::ReducedSize(int, int)> fitted;
    if (fitSide > 0)
        fitted = [fitSide](int width, int height) {
            // Example: with fitSide 1000, a 4000x3000 page gives scale 0.25 and a 1000x750 decode.
            // The min with 1.0 means a page is never enlarged, and the max(1, ...) keeps a very
            // thin side from reaching 0.
            const double scale = std::min(1.0, double(fitSide) / std::max(width, height));
            return imaging::ReducedSize{std::max(1, int(width * scale)),
                                        std::max(1, int(height * scale))};
        };
    auto image = LoadSourcePhoto(path, page, false, fitted);
    if (!image)
        return image.status();
    PreviewPage loaded;
    loaded.path = path;
    // A page number below 1 is recorded as page 1.
    loaded.page = page < 1 ? 1 : page;
    // These are the source dimensions, which may differ from the decoded image's size when fitted
    // reduced it.
    loaded.width = image->sourceWidth();
    loaded.height = image->sourceHeight();
    // Shown and filtered in sRGB, as the batch filters it.
    loaded.image = imaging::toSrgb(image.value());
    return loaded;
}

PreviewResult render(const PreviewRequest& request, const RenderHooks& hooks,
                     ChainCheckpoint* reuse, const QString& page) {
    PreviewResult result;
    if (request.source.isNull()) {
        result.error = QStringLiteral("no photo to preview");
        return result;
    }
    imaging::Image image = request.source; // shares pixels; the filters replace their own
    ChainContext context;
    context.status = hooks.status;
    context.isCancelled = hooks.isCancelled;
    context.passProgress = hooks.passProgress;
    context.sourcePhotoPath = request.sourcePhotoPath;
    context.regionOfInterest = request.regionOfInterest;

    if (request.filter) {
        // The hook is also asked after ApplyFilter returns, so a cancel that arrives as the filter
        // finishes still drops the result.
        result.cancelled = ApplyFilter(image, *request.filter, context) ||
                           (hooks.isCancelled && hooks.isCancelled());
    } else {
        const int count = int(request.chain.size());
        std::function<void(int)> starts;
        if (hooks.chainProgress)
            starts = [&hooks, count](int position) { hooks.chainProgress(position, count); };
        // The checkpoint compares `page` to decide whether its kept picture still applies, so the
        // caller must pass a different string whenever the pixels differ.
        if (reuse)
            result.cancelled =
                reuse->apply(image, {page, request.sourcePhotoPath, request.regionOfInterest},
                             request.chain, context, starts);
        else
            result.cancelled = applyChainPart(image, request.chain, 0, count, context, starts);
    }
    if (result.cancelled)
        return result;

    // Only the displayed copy is fitted; result.image and the full dimensions keep the filtered
    // image's own size.
    imaging::Image shown = image;
    if (request.maxSide > 0) {
        auto fitted = imaging::fitWithin(image, request.maxSide, request.maxSide);
        if (!fitted) {
            result.error = QString::fromStdString(fitted.error());
            return result;
        }
        shown = std::move(fitted).value();
    }
    auto picture = imaging::toRgba8(shown);
    if (!picture) {
        result.error = QString::fromStdString(picture.error());
        return result;
    }
    result.ok = true;
    result.fullWidth = image.width();
    result.fullHeight = image.height();
    result.image = std::move(image);
    result.picture = std::move(picture).value();
    return result;
}

bool hasStandIn(const PreviewRequest& request, QSize page) {
    // Example: with standInSide 800, a 1200x900 page qualifies (2400 >= 2400), while a 1199-wide
    // page does not.
    return request.standInSide > 0 && !request.pictureOnly &&
           2 * std::max(page.width(), page.height()) >= 3 * request.standInSide;
}

PreviewRequest standInRequest(const PreviewRequest& request, const imaging::Image& copy,
                              double scale) {
    PreviewRequest quick = request;
    quick.source = copy;
    if (request.filter) {
        const FilterItem scaled = scaledForPreview(*request.filter, scale);
        // The editor applies its one filter whether or not it is enabled; a rule turns it off
        // only where it would not show.
        if (scaled.enabled || !request.filter->enabled)
            quick.filter = FilterItem{scaled.displayName, request.filter->enabled, scaled.value};
        else
            quick.filter.reset();
    } else {
        // Every entry is scaled, including disabled ones.
        for (FilterItem& item : quick.chain)
            item = scaledForPreview(item, scale);
    }
    if (request.regionOfInterest) {
        const QRect& r = *request.regionOfInterest;
        // Half-even rounding: at scale 0.25, an x of 10 becomes 2.5 and rounds to 2. A width of 2
        // would become 0, so the max keeps it at least 1.
        const auto at = [scale](int v) { return int(roundHalfEven(v * scale)); };
        quick.regionOfInterest =
            QRect(at(r.x()), at(r.y()), std::max(1, at(r.width())), std::max(1, at(r.height())));
    }
    return quick;
}

} // namespace vx::preview
