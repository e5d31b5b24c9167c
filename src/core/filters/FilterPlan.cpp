#include "core/filters/FilterPlan.h"

#include "core/filters/FilterValue.h"

#include <QLoggingCategory>
#include <algorithm>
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

// One filter entry as its layout's planner reads it.
struct Entry {
    const FilterItem& item;
    const FilterInfo& info;
    QStringList fields;
    QSize imageSize;

    QString field(int f) const { return filterField(fields, f); }
    // Whether the first `count` fields are the text "0" (the filter then changes nothing).
    bool zeros(int count) const {
        for (int f = 0; f < count; ++f) {
            if (field(f) != u"0")
                return false;
        }
        return true;
    }
    // One step with the arguments; none when any of them holds no usable number.
    QList<FilterStep> step(const Args& args) const {
        if (!args.complete) {
            qCDebug(lcPlan) << "filter skipped, a number field holds no usable number:"
                            << item.displayName << item.value;
            return {};
        }
        return {{info.kind, args.values}};
    }
};

// Pass-count effects: one step per pass.
QList<FilterStep> passSteps(const Entry& e) {
    const auto passes = integer<qint16>(e.fields, 0);
    if (!passes)
        return e.step(Args() << passes);
    const auto count = static_cast<qsizetype>(std::max(0.0, *passes)); // none for 0 or less
    return QList<FilterStep>(count, FilterStep{e.info.kind, {}});
}

QList<FilterStep> argumentFreeStep(const Entry& e) {
    return {{e.info.kind, {}}};
}

QList<FilterStep> levelStep(const Entry& e) {
    // A level whose range is centred on 0 (Brightness, Contrast, Gamma) applies when it is not
    // 0; the others when above 0. Number fields (Swirl, Twirl) are handed over as single
    // precision.
    const FilterField& field = e.info.fields.first();
    const bool signedLevel = field.minimum < 0;
    const auto level =
        field.kind == FieldKind::Number ? single(e.fields, 0) : integer<qint32>(e.fields, 0);
    if (level && (signedLevel ? *level == 0 : *level <= 0))
        return {};
    return e.step(Args() << level);
}

QList<FilterStep> modeStep(const Entry& e) {
    const auto mode = integer<qint16>(e.fields, 0);
    if (mode && *mode <= 0)
        return {};
    return e.step(Args() << mode);
}

QList<FilterStep> angleStep(const Entry& e) {
    const auto angle = single(e.fields, 0);
    if (angle && *angle == 0)
        return {};
    return e.step(Args() << angle);
}

// Code 6 flips horizontally, code 4 vertically; both may be asked for.
QList<FilterStep> flipSteps(const Entry& e) {
    QList<FilterStep> steps;
    if (e.field(0) == u"1")
        steps.append({e.info.kind, {6}});
    if (e.field(1) == u"1")
        steps.append({e.info.kind, {4}});
    return steps;
}

QList<FilterStep> waveStep(const Entry& e) {
    if (e.zeros(2))
        return {};
    return e.step(Args() << integer<qint32>(e.fields, 0) << integer<qint32>(e.fields, 1));
}

QList<FilterStep> colorBalanceStep(const Entry& e) {
    if (e.zeros(3))
        return {};
    return e.step(Args() << integer<qint32>(e.fields, 0) << integer<qint32>(e.fields, 1)
                         << integer<qint32>(e.fields, 2));
}

QList<FilterStep> hueSaturationStep(const Entry& e) {
    if (e.zeros(3))
        return {};
    return e.step(Args() << single(e.fields, 0) << single(e.fields, 1) << single(e.fields, 2));
}

QList<FilterStep> borderStep(const Entry& e) {
    if (e.zeros(1))
        return {};
    // The width is rounded, not floored.
    const auto width = readCropField(e.field(0));
    std::optional<double> w;
    if (width && *width >= std::numeric_limits<qint32>::min() &&
        *width <= std::numeric_limits<qint32>::max())
        w = double(*width);
    const auto color = readColorField(e.field(1));
    Args args;
    args << w << 255.0;
    if (color)
        args << double(color->red) << double(color->green) << double(color->blue);
    else
        args << std::nullopt;
    return e.step(args);
}

// The crop box is moved and widened into the image; a box that is the whole image is no step.
QList<FilterStep> cropSteps(const Entry& e) {
    const auto l = readCropField(e.field(0)), t = readCropField(e.field(1));
    const auto w = readCropField(e.field(2)), h = readCropField(e.field(3));
    if (!l || !t || !w || !h)
        return {};
    qint64 L = *l, T = *t, CW = *w, CH = *h;
    const qint64 IW = e.imageSize.width(), IH = e.imageSize.height();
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

// The Watermark Text's font field; the Date's comes after its source and format.
constexpr int kTextStampFontField = 1;
constexpr int kDateStampFontField = 2;

// Fields from the font name on are laid out alike in both stamps; `first` is the font field.
std::optional<StampStyle> stampStyle(const QStringList& fields, int first) {
    const auto size = readNumberField(filterField(fields, first + 1));
    const auto color = readColorField(filterField(fields, first + 4));
    if (!size || !color || *size < std::numeric_limits<qint32>::min() ||
        *size > std::numeric_limits<qint32>::max()) {
        qCDebug(lcStamps) << "stamp skipped: size or colour is not a number:" << fields;
        return std::nullopt;
    }
    return StampStyle{
        .fontName = filterField(fields, first),
        .size = static_cast<int>(*size),
        .style = fontStyleCode(filterField(fields, first + 2), filterField(fields, first + 3)),
        .color = *color,
        .antiAlias = readNumberField(filterField(fields, first + 5)) == 1,
        .anchor = readAnchorField(filterField(fields, first + 6))};
}

// The stamps and the watermark image hand over their settings in one step.
QList<FilterStep> textStampStep(const Entry& e) {
    const auto style = stampStyle(e.fields, kTextStampFontField);
    if (!style)
        return {};
    return {{e.info.kind, {}, TextStampSettings{e.field(0), *style}}};
}

QList<FilterStep> dateStampStep(const Entry& e) {
    const auto source = readNumberField(e.field(0));
    const auto format = readNumberField(e.field(1));
    if (!source || !format) {
        qCDebug(lcStamps) << "date stamp skipped: source or format is not a number:"
                          << e.item.value;
        return {};
    }
    const auto style = stampStyle(e.fields, kDateStampFontField);
    if (!style)
        return {};
    const auto within = [](qint64 v, imaging::EffectRange range) {
        return range.contains(v) ? static_cast<int>(v) : -1;
    };
    return {{e.info.kind,
             {},
             DateStampSettings{within(*source, kDateSourceRange), within(*format, kDateFormatRange),
                               *style}}};
}

QList<FilterStep> watermarkImageStep(const Entry& e) {
    const auto scale = readNumberField(e.field(1));
    if (!scale) {
        qCDebug(lcWatermark) << "overlay not drawn: the scale is not a number:" << e.item.value;
        return {};
    }
    return {
        {e.info.kind, {}, WatermarkImageSettings{e.field(0), *scale, readAnchorField(e.field(2))}}};
}

using Planner = QList<FilterStep> (*)(const Entry&);

Planner plannerFor(ValueLayout layout) {
    switch (layout) {
    case ValueLayout::Passes:
        return passSteps;
    case ValueLayout::NoSettings:
        return argumentFreeStep;
    case ValueLayout::DateStamp:
        return dateStampStep;
    case ValueLayout::TextStamp:
        return textStampStep;
    case ValueLayout::WatermarkImage:
        return watermarkImageStep;
    case ValueLayout::Level:
        return levelStep;
    case ValueLayout::Mode:
        return modeStep;
    case ValueLayout::Angle:
        return angleStep;
    case ValueLayout::Flip:
        return flipSteps;
    case ValueLayout::Wave:
        return waveStep;
    case ValueLayout::ColorBalance:
        return colorBalanceStep;
    case ValueLayout::HueSaturation:
        return hueSaturationStep;
    case ValueLayout::Border:
        return borderStep;
    case ValueLayout::Crop:
        return cropSteps;
    }
    return nullptr;
}

} // namespace

QList<FilterStep> planFilter(const FilterItem& item, QSize imageSize) {
    const FilterInfo* info = findFilterByKey(item.displayName.toUpper());
    if (!info)
        return {};
    const Planner plan = plannerFor(info->layout);
    if (!plan)
        return {};
    return plan({item, *info, SplitFilterValue(item.value), imageSize});
}

FilterSettings filterSettings(const FilterItem& item) {
    // The stamps and the overlay are planned alike whatever the image's size.
    const QList<FilterStep> steps = planFilter(item, QSize());
    return steps.isEmpty() ? FilterSettings() : steps.first().settings;
}

} // namespace vx
