#include "core/filters/FilterChain.h"

#include "core/filters/FilterPlan.h"
#include "core/filters/Stamps.h"
#include "core/filters/Watermark.h"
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
// change the image's size or draw stamps.
std::function<Status(Image&)> regionEffect(const FilterStep& step) {
    using K = FilterKind;
    switch (step.kind) {
    case K::Blur:
        return im::blurOnce;
    case K::Aqua:
        return im::aquaOnce;
    case K::Sharpen:
        return im::sharpenOnce;
    case K::Smooth:
        return im::smoothOnce;
    case K::Noise:
        return im::noiseOnce;
    case K::MirrorRounded:
        return im::mirrorRoundedOnce;
    case K::Dilate:
        return im::dilateOnce;
    case K::Erode:
        return im::erodeOnce;
    case K::EdgeEnhance:
        return im::edgeEnhanceOnce;
    case K::Emboss:
        return [c = color(step, 0)](Image& img) { return im::embossOnce(img, c); };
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

void runStep(Image& image, const FilterItem& item, const FilterStep& step,
             const ChainContext& context) {
    Status status;
    switch (step.kind) {
    case FilterKind::Date:
        ApplyDateStamp(image, item.value, context.sourcePhotoPath,
                       context.now ? context.now() : QDateTime::currentDateTime());
        return;
    case FilterKind::WatermarkText:
        ApplyTextStamp(image, item.value);
        return;
    case FilterKind::WatermarkImage:
        SetWatermarkImage(image, item.value);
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
        status = im::applyInRegion(image, region, regionEffect(step));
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
    if (image.isNull())
        return;
    const QList<FilterStep> steps = planFilter(item, QSize(image.width(), image.height()));
    const bool passes = filterInfoOf(item) && filterInfoOf(item)->layout == ValueLayout::Passes;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        runStep(image, item, steps.at(i), context);
        if (passes && context.passProgress)
            context.passProgress(static_cast<int>(i + 1), static_cast<int>(steps.size()));
    }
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
