#include "core/preview/PreviewService.h"

#include "core/batch/SourceReader.h"
#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "platform/imaging/Colour.h"

#include <algorithm>

namespace vx::preview {

imaging::Result<PreviewPage> loadPage(const QString& path, int page, int fitSide) {
    // Decoded in full, as the batch decodes every page that goes through filters.
    std::function<imaging::ReducedSize(int, int)> fitted;
    if (fitSide > 0)
        fitted = [fitSide](int width, int height) {
            const double scale = std::min(1.0, double(fitSide) / std::max(width, height));
            return imaging::ReducedSize{std::max(1, int(width * scale)),
                                        std::max(1, int(height * scale))};
        };
    auto image = LoadSourcePhoto(path, page, false, fitted);
    if (!image)
        return image.status();
    PreviewPage loaded;
    loaded.path = path;
    loaded.page = page < 1 ? 1 : page;
    loaded.width = image->sourceWidth();
    loaded.height = image->sourceHeight();
    // Shown and filtered in sRGB, as the batch filters it.
    loaded.image = imaging::toSrgb(image.value());
    return loaded;
}

PreviewResult render(const PreviewRequest& request, const RenderHooks& hooks) {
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
        result.cancelled = ApplyFilter(image, *request.filter, context) ||
                           (hooks.isCancelled && hooks.isCancelled());
    } else {
        result.cancelled = ApplyFilterChain(image, request.chain, context);
    }
    if (result.cancelled)
        return result;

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

bool hasStandIn(const PreviewRequest& request) {
    if (request.maxSide <= 0 || request.source.isNull() ||
        std::max(request.source.width(), request.source.height()) < 2 * request.maxSide)
        return false;
    const auto pixelByPixel = [](const FilterItem& item) {
        const FilterInfo* info = filterInfoOf(item);
        return !info || info->pixelLocal; // a name the catalogue lacks changes nothing
    };
    // A region of interest is given in the full page's pixels.
    if (request.regionOfInterest)
        return false;
    if (request.filter)
        return pixelByPixel(*request.filter);
    // With no filter to apply the exact picture costs what a stand-in would: no stand-in.
    bool applies = false;
    for (const FilterItem& item : request.chain) {
        if (!item.enabled)
            continue;
        if (!pixelByPixel(item))
            return false;
        applies = true;
    }
    return applies;
}

} // namespace vx::preview
