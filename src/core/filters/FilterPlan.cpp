#include "core/filters/FilterPlan.h"

#include "core/filters/FilterValue.h"

#include <QLoggingCategory>
#include <limits>
#include <optional>

Q_LOGGING_CATEGORY(lcPlan, "vellumix.filters.plan")

namespace vx {

namespace {

// A floored number field that must fit the type it is handed over as (int16 or int32).
template <typename T> std::optional<double> integer(const QStringList& fields, int f) {
    const auto value = readNumberField(filterField(fields, f));
    if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<double>(*value);
}

// A floored number field handed over as single precision.
std::optional<double> single(const QStringList& fields, int f) {
    const auto value = readNumberField(filterField(fields, f));
    if (!value)
        return std::nullopt;
    return static_cast<double>(static_cast<float>(*value));
}

// Collects the arguments; any missing one cancels the whole entry.
struct Args {
    QList<double> values;
    bool complete = true;
    Args& operator<<(std::optional<double> v) {
        if (v)
            values.append(*v);
        else
            complete = false;
        return *this;
    }
};

QList<FilterStep> cropSteps(const QStringList& fields, QSize size) {
    const auto l = readCropField(filterField(fields, 0)), t = readCropField(filterField(fields, 1));
    const auto w = readCropField(filterField(fields, 2)), h = readCropField(filterField(fields, 3));
    if (!l || !t || !w || !h)
        return {};
    qint64 L = *l, T = *t, CW = *w, CH = *h;
    const qint64 IW = size.width(), IH = size.height();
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
    if (L == 0 && T == 0 && CW == IW && CH == IH)
        return {};
    return {{FilterKind::Crop, {double(L), double(T), double(CW), double(CH)}}};
}

} // namespace

QList<FilterStep> planFilter(const FilterItem& item, QSize imageSize) {
    const FilterInfo* info = findFilterByKey(item.displayName.toUpper());
    if (!info)
        return {};
    const FilterKind kind = info->kind;
    const QStringList fields = SplitFilterValue(item.value);
    const auto field = [&](int f) { return filterField(fields, f); };
    const auto one = [&](Args args) -> QList<FilterStep> {
        if (!args.complete) {
            qCDebug(lcPlan) << "filter skipped, a number field holds no usable number:"
                            << item.displayName << item.value;
            return {};
        }
        return {{kind, args.values}};
    };

    switch (info->layout) {
    case ValueLayout::Passes: {
        const auto passes = integer<qint16>(fields, 0);
        if (!passes)
            return one(Args() << passes);
        QList<double> args;
        if (kind == FilterKind::Emboss)
            args = {128, 128, 128}; // the grey 8421504
        QList<FilterStep> steps;
        for (int p = 0; p < *passes; ++p)
            steps.append({kind, args});
        return steps;
    }
    case ValueLayout::NoSettings:
        return {{kind, {}}};
    case ValueLayout::Level: {
        const bool signedLevel = info->minimum < 0; // Brightness, Contrast, Gamma: any non-zero
        const auto level = kind == FilterKind::Swirl || kind == FilterKind::Twirl
                               ? single(fields, 0)
                               : integer<qint32>(fields, 0);
        if (level && (signedLevel ? *level == 0 : *level <= 0))
            return {};
        return one(Args() << level);
    }
    case ValueLayout::Mode: {
        const auto mode = integer<qint16>(fields, 0);
        if (mode && *mode <= 0)
            return {};
        return one(Args() << mode);
    }
    case ValueLayout::Angle: {
        const auto angle = single(fields, 0);
        if (angle && *angle == 0)
            return {};
        return one(Args() << angle);
    }
    case ValueLayout::Flip: {
        QList<FilterStep> steps;
        if (field(0) == u"1")
            steps.append({kind, {6}});
        if (field(1) == u"1")
            steps.append({kind, {4}});
        return steps;
    }
    case ValueLayout::Wave:
        if (field(0) == u"0" && field(1) == u"0")
            return {};
        return one(Args() << integer<qint32>(fields, 0) << integer<qint32>(fields, 1));
    case ValueLayout::ColorBalance:
        if (field(0) == u"0" && field(1) == u"0" && field(2) == u"0")
            return {};
        return one(Args() << integer<qint32>(fields, 0) << integer<qint32>(fields, 1)
                          << integer<qint32>(fields, 2));
    case ValueLayout::HueSaturation:
        if (field(0) == u"0" && field(1) == u"0" && field(2) == u"0")
            return {};
        return one(Args() << single(fields, 0) << single(fields, 1) << single(fields, 2));
    case ValueLayout::Border: {
        if (field(0) == u"0")
            return {};
        // The width is rounded, not floored.
        auto width = readCropField(field(0));
        std::optional<double> w;
        if (width && *width >= std::numeric_limits<qint32>::min() &&
            *width <= std::numeric_limits<qint32>::max())
            w = double(*width);
        const auto color = readColorField(field(1));
        Args args;
        args << w << 255.0;
        if (color)
            args << double(color->red) << double(color->green) << double(color->blue);
        else
            args << std::nullopt;
        return one(args);
    }
    case ValueLayout::Crop:
        return cropSteps(fields, imageSize);
    case ValueLayout::DateStamp:
    case ValueLayout::TextStamp:
    case ValueLayout::WatermarkImage:
        return {{kind, {}}};
    }
    return {};
}

} // namespace vx
