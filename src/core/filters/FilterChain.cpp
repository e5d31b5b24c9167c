#include "core/filters/FilterChain.h"

#include "core/common/Color.h"
#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterValue.h"
#include "core/filters/Stamps.h"
#include "core/filters/Watermark.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Region.h"
#include "platform/imaging/Transform.h"

#include <QLoggingCategory>
#include <limits>

Q_LOGGING_CATEGORY(lcChain, "vellumix.filters.chain")

namespace vx {

namespace {

using imaging::Image;
using imaging::Status;

// A number field read for a rule: floored, and it must fit the type the effect takes. A field
// that holds no number (only a hand-edited project can hold one) skips the whole entry.
template <typename T> std::optional<T> number(const QStringList& fields, int f) {
    const auto value = readNumberField(filterField(fields, f));
    if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(*value);
}

std::optional<float> single(const QStringList& fields, int f) {
    const auto value = readNumberField(filterField(fields, f));
    if (!value)
        return std::nullopt;
    return static_cast<float>(*value);
}

class EntryApplier {
public:
    EntryApplier(Image& image, const FilterItem& item, const ChainContext& context)
        : image_(image), item_(item), context_(context), fields_(SplitFilterValue(item.value)) {}

    void apply(const FilterInfo& info) {
        switch (info.kind) {
        case FilterKind::Blur:
            return passes(imaging::blurOnce);
        case FilterKind::Aqua:
            return passes(imaging::aquaOnce);
        case FilterKind::Sharpen:
            return passes(imaging::sharpenOnce);
        case FilterKind::Smooth:
            return passes(imaging::smoothOnce);
        case FilterKind::Noise:
            return passes(imaging::noiseOnce);
        case FilterKind::MirrorRounded:
            return passes(imaging::mirrorRoundedOnce);
        case FilterKind::Dilate:
            return passes(imaging::dilateOnce);
        case FilterKind::Erode:
            return passes(imaging::erodeOnce);
        case FilterKind::EdgeEnhance:
            return passes(imaging::edgeEnhanceOnce);
        case FilterKind::Emboss:
            // The grey 8421504: red, green and blue 128.
            return passes([](Image& img) {
                return imaging::embossOnce(img, imaging::argbColor(255, 128, 128, 128));
            });
        case FilterKind::Fire:
            return inRegion(imaging::fire);
        case FilterKind::Sepia:
            return inRegion(imaging::sepia);
        case FilterKind::Relief:
            return inRegion(imaging::relief);
        case FilterKind::ScanLine:
            return inRegion(imaging::scanLine);
        case FilterKind::Grayscale:
            return inRegion(imaging::grayscale);
        case FilterKind::Negative:
            return inRegion(imaging::negative);
        case FilterKind::Diffuse:
            return inRegion(imaging::diffuse);
        case FilterKind::RemoveBorder:
            return whole(imaging::removeBorder(image_));
        case FilterKind::Pixelize:
            return inRegion(imaging::pixelize);
        case FilterKind::RedEyeCorrection:
            return inRegion(imaging::redEyeCorrection);
        case FilterKind::Despeckle:
            return inRegion(imaging::despeckle);
        case FilterKind::Brightness:
            return level(imaging::adjustBrightness, false);
        case FilterKind::Contrast:
            return level(imaging::adjustContrast, false);
        case FilterKind::GammaCorrection:
            return level(imaging::adjustGamma, false);
        case FilterKind::Soften:
            return level(imaging::soften, true);
        case FilterKind::BlackAndWhite:
            if (const auto mode = read(number<qint16>(fields_, 0)); mode && *mode > 0)
                inRegion([&](Image& img) {
                    return imaging::blackAndWhite(img,
                                                  static_cast<imaging::BlackAndWhiteMode>(*mode));
                });
            return;
        case FilterKind::Swirl:
        case FilterKind::Twirl:
            if (const auto strength = read(single(fields_, 0)); strength && *strength > 0)
                inRegion([&](Image& img) {
                    return info.kind == FilterKind::Swirl ? imaging::swirl(img, *strength)
                                                          : imaging::twirl(img, *strength);
                });
            return;
        case FilterKind::Rotate:
            if (const auto angle = read(single(fields_, 0)); angle && *angle != 0)
                whole(imaging::rotate(image_, *angle));
            return;
        case FilterKind::Flip:
            if (field(0) != u"0" || field(1) != u"0")
                inRegion([&](Image& img) {
                    Status status;
                    if (field(0) == u"1")
                        status = imaging::rotateFlip(img, imaging::RotateFlip::FlipTopBottom);
                    if (status && field(1) == u"1")
                        status = imaging::rotateFlip(img, imaging::RotateFlip::FlipLeftRight);
                    return status;
                });
            return;
        case FilterKind::HorizontalWave:
        case FilterKind::VerticalWave:
            if (field(0) != u"0" || field(1) != u"0") {
                const auto width = read(number<qint32>(fields_, 0));
                const auto height = read(number<qint32>(fields_, 1));
                if (width && height)
                    inRegion([&](Image& img) {
                        return info.kind == FilterKind::HorizontalWave
                                   ? imaging::horizontalWave(img, *width, *height)
                                   : imaging::verticalWave(img, *width, *height);
                    });
            }
            return;
        case FilterKind::ColorBalance:
            if (field(0) != u"0" || field(1) != u"0" || field(2) != u"0") {
                const auto red = read(number<qint32>(fields_, 0));
                const auto green = read(number<qint32>(fields_, 1));
                const auto blue = read(number<qint32>(fields_, 2));
                if (red && green && blue)
                    inRegion([&](Image& img) {
                        return imaging::adjustColorBalance(img, *red, *green, *blue);
                    });
            }
            return;
        case FilterKind::HueSaturation:
            if (field(0) != u"0" || field(1) != u"0" || field(2) != u"0") {
                const auto hue = read(single(fields_, 0));
                const auto saturation = read(single(fields_, 1));
                const auto luminosity = read(single(fields_, 2));
                if (hue && saturation && luminosity)
                    inRegion([&](Image& img) {
                        return imaging::adjustHueSaturationLuminosity(img, *hue, *saturation,
                                                                      *luminosity);
                    });
            }
            return;
        case FilterKind::AddBorder:
            if (field(0) != u"0") {
                const auto width = readCropField(field(0)); // rounded, not floored
                const auto color = readColorField(field(1));
                if (!width || !color || *width > std::numeric_limits<qint32>::max() ||
                    *width < std::numeric_limits<qint32>::min())
                    return skip();
                whole(imaging::addBorder(
                    image_, static_cast<int>(*width),
                    imaging::argbColor(255, color->red, color->green, color->blue)));
            }
            return;
        case FilterKind::Crop:
            return cropRule();
        case FilterKind::Date:
            ApplyDateStamp(image_, item_.value, context_.sourcePhotoPath,
                           context_.now ? context_.now() : QDateTime::currentDateTime());
            return;
        case FilterKind::WatermarkText:
            ApplyTextStamp(image_, item_.value);
            return;
        case FilterKind::WatermarkImage:
            SetWatermarkImage(image_, item_.value);
            return;
        }
    }

private:
    QString field(int f) const { return filterField(fields_, f); }

    void skip() {
        qCDebug(lcChain) << "filter skipped, a number field holds no usable number:"
                         << item_.displayName << item_.value;
    }

    template <typename T> std::optional<T> read(std::optional<T> value) {
        if (!value)
            skip();
        return value;
    }

    void report(const Status& status) {
        if (!status)
            qCWarning(lcChain) << item_.displayName
                               << "failed:" << QString::fromStdString(status.error());
    }

    void whole(const Status& status) { report(status); }

    void inRegion(const std::function<Status(Image&)>& effect) {
        std::optional<imaging::Rect> region;
        if (context_.regionOfInterest) {
            const QRect& r = *context_.regionOfInterest;
            region = imaging::Rect{r.x(), r.y(), r.width(), r.height()};
        }
        report(imaging::applyInRegion(image_, region, effect));
    }

    template <typename Once> void passes(Once once) {
        const auto count = read(number<qint16>(fields_, 0));
        if (!count || *count < 1)
            return;
        const int total = *count;
        inRegion([&](Image& img) {
            for (int pass = 1; pass <= total; ++pass) {
                if (Status status = once(img); !status)
                    return status;
                if (context_.passProgress)
                    context_.passProgress(pass, total);
            }
            return Status();
        });
    }

    // Brightness, Contrast and Gamma apply at any non-zero level; Soften only above 0.
    void level(Status (*effect)(Image&, int), bool positiveOnly) {
        const auto value = read(number<qint32>(fields_, 0));
        if (!value || *value == 0 || (positiveOnly && *value < 0))
            return;
        inRegion([&](Image& img) { return effect(img, *value); });
    }

    void cropRule() {
        auto left = readCropField(field(0)), top = readCropField(field(1));
        auto width = readCropField(field(2)), height = readCropField(field(3));
        if (!left || !top || !width || !height)
            return skip();
        qint64 L = *left, T = *top, CW = *width, CH = *height;
        const qint64 IW = image_.width(), IH = image_.height();
        if (L + CW > IW)
            L = 0;
        if (T + CH > IH)
            T = 0;
        if (CW < 2)
            CW = 2;
        if (CW + L > IW)
            CW = IW;
        if (CH < 2)
            CH = 2;
        if (CH + T > IH)
            CH = IH;
        if (L != 0 || T != 0 || CW != IW || CH != IH)
            // A negative left or top (hand-edited) is refused by the crop and changes nothing.
            whole(imaging::crop(image_, static_cast<int>(L), static_cast<int>(T),
                                static_cast<int>(CW), static_cast<int>(CH)));
    }

    Image& image_;
    const FilterItem& item_;
    const ChainContext& context_;
    QStringList fields_;
};

} // namespace

void ApplyFilter(imaging::Image& image, const FilterItem& item, const ChainContext& context) {
    const FilterInfo* info = findFilterByKey(item.displayName.toUpper());
    if (!info || image.isNull())
        return; // a name that matches no key changes nothing
    EntryApplier(image, item, context).apply(*info);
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
