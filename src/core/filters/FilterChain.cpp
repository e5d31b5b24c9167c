#include "core/filters/FilterChain.h"

#include "core/filters/FilterPlan.h"
#include "core/filters/Stamps.h"
#include "core/filters/Watermark.h"
#include "platform/imaging/Colour.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Region.h"
#include "platform/imaging/Transform.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChain, "vellumix.filters.chain")

namespace vx {

namespace {

using imaging::Image;
using imaging::Status;
namespace im = imaging;

int arg(const FilterStep& step, int i) {
    return static_cast<int>(step.args.value(i));
}
float argf(const FilterStep& step, int i) {
    return static_cast<float>(step.args.value(i));
}

im::Argb color(const FilterStep& step, int first) {
    return im::argbColor(255, arg(step, first), arg(step, first + 1), arg(step, first + 2));
}

// The effect of a step that works inside the region of interest; nothing for the steps that
// change the image's size or draw stamps. `passes` repeats of a pass-count step are one call.
std::function<Status(Image&)> regionEffect(const FilterStep& step, int passes) {
    using K = FilterKind;
    switch (step.kind) {
    case K::Blur:
        return [passes](Image& img) { return im::blur(img, passes); };
    case K::Aqua:
        return [passes](Image& img) { return im::aqua(img, passes); };
    case K::Sharpen:
        return [passes](Image& img) { return im::sharpen(img, passes); };
    case K::Smooth:
        return [passes](Image& img) { return im::smooth(img, passes); };
    case K::Noise:
        return [passes](Image& img) { return im::noise(img, passes); };
    case K::MirrorRounded:
        return [passes](Image& img) { return im::mirrorRounded(img, passes); };
    case K::Dilate:
        return [passes](Image& img) { return im::dilate(img, passes); };
    case K::Erode:
        return [passes](Image& img) { return im::erode(img, passes); };
    case K::EdgeEnhance:
        return [passes](Image& img) { return im::edgeEnhance(img, passes); };
    case K::Emboss:
        return [c = color(step, 0), passes](Image& img) { return im::emboss(img, c, passes); };
    case K::Fire:
        return im::fire;
    case K::Sepia:
        return im::sepia;
    case K::Relief:
        return im::relief;
    case K::ScanLine:
        return im::scanLine;
    case K::Grayscale:
        return im::grayscale;
    case K::Negative:
        return im::negative;
    case K::Diffuse:
        return im::diffuse;
    case K::Pixelize:
        return im::pixelize;
    case K::RedEyeCorrection:
        return im::redEyeCorrection;
    case K::Despeckle:
        return im::despeckle;
    case K::Brightness:
        return [v = arg(step, 0)](Image& img) { return im::adjustBrightness(img, v); };
    case K::Contrast:
        return [v = arg(step, 0)](Image& img) { return im::adjustContrast(img, v); };
    case K::GammaCorrection:
        return [v = arg(step, 0)](Image& img) { return im::adjustGamma(img, v); };
    case K::Soften:
        return [v = arg(step, 0)](Image& img) { return im::soften(img, v); };
    case K::Swirl:
        return [v = argf(step, 0)](Image& img) { return im::swirl(img, v); };
    case K::Twirl:
        return [v = argf(step, 0)](Image& img) { return im::twirl(img, v); };
    case K::BlackAndWhite:
        return [v = arg(step, 0)](Image& img) {
            return im::blackAndWhite(img, static_cast<im::BlackAndWhiteMode>(v));
        };
    case K::Flip:
        return [v = arg(step, 0)](Image& img) {
            return im::rotateFlip(img, static_cast<im::RotateFlip>(v));
        };
    case K::HorizontalWave:
        return [w = arg(step, 0), h = arg(step, 1)](Image& img) {
            return im::horizontalWave(img, w, h);
        };
    case K::VerticalWave:
        return [w = arg(step, 0), h = arg(step, 1)](Image& img) {
            return im::verticalWave(img, w, h);
        };
    case K::ColorBalance:
        return [r = arg(step, 0), g = arg(step, 1), b = arg(step, 2)](Image& img) {
            return im::adjustColorBalance(img, r, g, b);
        };
    case K::HueSaturation:
        return [h = argf(step, 0), s = argf(step, 1), l = argf(step, 2)](Image& img) {
            return im::adjustHueSaturationLuminosity(img, h, s, l);
        };
    case K::Date:
    case K::WatermarkText:
    case K::WatermarkImage:
    case K::Crop:
    case K::Rotate:
    case K::AddBorder:
    case K::RemoveBorder:
        break;
    }
    return {};
}

void runStep(Image& image, const FilterItem& item, const FilterStep& step, int passes,
             const ChainContext& context) {
    Status status;
    switch (step.kind) {
    case FilterKind::Date:
        ApplyDateStamp(image, item.value, context.sourcePhotoPath,
                       context.now ? context.now() : QDateTime::currentDateTime(),
                       context.warning);
        return;
    case FilterKind::WatermarkText:
        ApplyTextStamp(image, item.value, context.warning);
        return;
    case FilterKind::WatermarkImage:
        SetWatermarkImage(image, item.value, context.warning);
        return;
    case FilterKind::Crop:
        status = im::crop(image, arg(step, 0), arg(step, 1), arg(step, 2), arg(step, 3));
        break;
    case FilterKind::Rotate:
        status = im::rotate(image, argf(step, 0));
        break;
    case FilterKind::AddBorder:
        status =
            im::addBorder(image, arg(step, 0),
                          im::argbColor(arg(step, 1), arg(step, 2), arg(step, 3), arg(step, 4)));
        break;
    case FilterKind::RemoveBorder:
        status = im::removeBorder(image);
        break;
    default: {
        std::optional<im::Rect> region;
        if (context.regionOfInterest) {
            const QRect& r = *context.regionOfInterest;
            region = im::Rect{r.x(), r.y(), r.width(), r.height()};
        }
        status = im::applyInRegion(image, region, regionEffect(step, passes));
        break;
    }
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
    const QList<FilterStep> steps = planFilter(item, QSize(image.width(), image.height()));
    const FilterInfo* info = filterInfoOf(item);
    if (info && info->layout == ValueLayout::Passes) {
        // The passes are handed over as one call: the imaging layer does repeats in one go
        // where that gives the same picture faster. Progress follows once they are done.
        if (steps.isEmpty())
            return;
        const int passes = static_cast<int>(steps.size());
        runStep(image, item, steps.first(), passes, context);
        if (context.passProgress)
            for (int pass = 1; pass <= passes; ++pass)
                context.passProgress(pass, passes);
        return;
    }
    for (const FilterStep& step : steps)
        runStep(image, item, step, 1, context);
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
