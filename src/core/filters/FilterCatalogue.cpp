#include "core/filters/FilterCatalogue.h"

#include "core/filters/FilterItem.h"
#include "core/filters/FilterValue.h"
#include "core/filters/FontLists.h"

#include <QHash>

namespace vx {

QString FilterInfo::menuCaption() const {
    return kind == FilterKind::RedEyeCorrection ? displayName + u' ' : displayName;
}

namespace {

const QString annotate = QStringLiteral("Annotate");
const QString adjust = QStringLiteral("Adjust Color");
const QString transform = QStringLiteral("Transform");
const QString effects = QStringLiteral("Effects");

FilterInfo entry(FilterKind kind, const char* name, const QString& group, const char* panel,
                 ValueLayout layout, int minimum = 0, int maximum = 0, const char* subMenu = "") {
    const QString displayName = QString::fromUtf8(name);
    return FilterInfo{kind,
                      displayName,
                      displayName.toUpper(),
                      group,
                      QString::fromUtf8(subMenu),
                      QString::fromUtf8(panel),
                      layout,
                      minimum,
                      maximum};
}

QList<FilterInfo> buildCatalogue() {
    using K = FilterKind;
    using L = ValueLayout;
    return {
        entry(K::Date, "Date", annotate, "gbDate", L::DateStamp),
        entry(K::WatermarkText, "Watermark Text", annotate, "gbComment", L::TextStamp),
        entry(K::WatermarkImage, "Watermark Image", annotate, "gbWatermarkImage",
              L::WatermarkImage),
        entry(K::Brightness, "Brightness", adjust, "gb100", L::Level, -100, 100),
        entry(K::ColorBalance, "Color Balance", adjust, "gbColorBalance", L::ColorBalance),
        entry(K::Contrast, "Contrast", adjust, "gb100", L::Level, -100, 100),
        entry(K::GammaCorrection, "Gamma Correction", adjust, "gb100", L::Level, -100, 100),
        entry(K::HueSaturation, "Hue / Saturation", adjust, "gbHueSaturation", L::HueSaturation),
        entry(K::Crop, "Crop", transform, "gbCrop", L::Crop),
        entry(K::Flip, "Flip", transform, "gbFlip", L::Flip),
        entry(K::Rotate, "Rotate", transform, "gbRotate", L::Angle, -360, 360),
        entry(K::Aqua, "Aqua", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::BlackAndWhite, "Black and White", effects, "gbBlackAndWhite", L::Mode, 0, 3),
        entry(K::Blur, "Blur", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::AddBorder, "Add Border", effects, "gbBorder", L::Border, 0, 50, "Border"),
        entry(K::RemoveBorder, "Remove Border", effects, "gbNoSettings", L::NoSettings, 0, 0,
              "Border"),
        entry(K::Despeckle, "Despeckle", effects, "gbNoSettings", L::NoSettings),
        entry(K::Diffuse, "Diffuse", effects, "gbNoSettings", L::NoSettings),
        entry(K::Dilate, "Dilate", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::EdgeEnhance, "Edge Enhance", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::Emboss, "Emboss", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::Erode, "Erode", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::Fire, "Fire", effects, "gbNoSettings", L::NoSettings),
        entry(K::Grayscale, "Grayscale", effects, "gbNoSettings", L::NoSettings),
        entry(K::MirrorRounded, "Mirror Rounded", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::Negative, "Negative", effects, "gbNoSettings", L::NoSettings),
        entry(K::Noise, "Noise", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::Pixelize, "Pixelize", effects, "gbNoSettings", L::NoSettings),
        entry(K::RedEyeCorrection, "Red Eye Correction", effects, "gbNoSettings", L::NoSettings),
        entry(K::Relief, "Relief", effects, "gbNoSettings", L::NoSettings),
        entry(K::ScanLine, "ScanLine", effects, "gbNoSettings", L::NoSettings),
        entry(K::Sepia, "Sepia", effects, "gbNoSettings", L::NoSettings),
        entry(K::Sharpen, "Sharpen", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::Smooth, "Smooth", effects, "gbGeneral", L::Passes, 0, 10),
        entry(K::Soften, "Soften", effects, "gbSoften", L::Level, 0, 100),
        entry(K::Swirl, "Swirl", effects, "gbSwirlTwirl", L::Level, 0, 100),
        entry(K::Twirl, "Twirl", effects, "gbSwirlTwirl", L::Level, 0, 100),
        entry(K::HorizontalWave, "Horizontal Wave", effects, "gbWave", L::Wave, 0, 100, "Wave"),
        entry(K::VerticalWave, "Vertical Wave", effects, "gbWave", L::Wave, 0, 100, "Wave"),
    };
}

} // namespace

const QList<FilterInfo>& filterCatalogue() {
    static const QList<FilterInfo> catalogue = buildCatalogue();
    return catalogue;
}

const QStringList& filterMenuGroups() {
    static const QStringList groups = {annotate, adjust, transform, effects};
    return groups;
}

const FilterInfo* findFilterByName(const QString& displayName) {
    static const QHash<QString, const FilterInfo*> byName = [] {
        QHash<QString, const FilterInfo*> h;
        for (const FilterInfo& info : filterCatalogue())
            h.insert(info.displayName, &info);
        return h;
    }();
    return byName.value(displayName, nullptr);
}

const FilterInfo* findFilterByKey(const QString& key) {
    static const QHash<QString, const FilterInfo*> byKey = [] {
        QHash<QString, const FilterInfo*> h;
        for (const FilterInfo& info : filterCatalogue())
            h.insert(info.key, &info);
        return h;
    }();
    return byKey.value(key, nullptr);
}

const FilterInfo* filterInfoOf(const FilterItem& item) {
    return findFilterByKey(item.displayName.toUpper());
}

const FilterInfo& filterInfo(FilterKind kind) {
    return filterCatalogue().at(static_cast<qsizetype>(kind));
}

QString defaultFilterValue(FilterKind kind, int photoWidth, int photoHeight) {
    const auto font = [] {
        const QStringList names = fontNameList();
        const int position = arialPosition(names);
        const QString name = names.isEmpty() ? QStringLiteral("Arial") : names.at(position);
        return std::pair{name, position};
    };
    switch (filterInfo(kind).layout) {
    case ValueLayout::DateStamp: {
        const auto [name, position] = font();
        return JoinFilterValue({QStringLiteral("3"), QStringLiteral("1"), name,
                                QStringLiteral("10"), QStringLiteral("False"),
                                QStringLiteral("False"), QStringLiteral("0"), QStringLiteral("0"),
                                QStringLiteral("LeftTop"), QString::number(position),
                                QStringLiteral("2")});
    }
    case ValueLayout::TextStamp: {
        const auto [name, position] = font();
        return JoinFilterValue({QString(), name, QStringLiteral("10"), QStringLiteral("False"),
                                QStringLiteral("False"), QStringLiteral("0"), QStringLiteral("0"),
                                QStringLiteral("LeftTop"), QString::number(position),
                                QStringLiteral("2")});
    }
    case ValueLayout::WatermarkImage:
        return QStringLiteral(";100;LeftTop");
    case ValueLayout::ColorBalance:
    case ValueLayout::HueSaturation:
        return QStringLiteral("0;0;0");
    case ValueLayout::Wave:
    case ValueLayout::Flip:
    case ValueLayout::Border:
        return QStringLiteral("0;0");
    case ValueLayout::Crop:
        return QStringLiteral("0;0;%1;%2").arg(photoWidth).arg(photoHeight);
    case ValueLayout::Level:
    case ValueLayout::Passes:
    case ValueLayout::Angle:
    case ValueLayout::Mode:
    case ValueLayout::NoSettings:
        return QStringLiteral("0");
    }
    return QStringLiteral("0");
}

} // namespace vx
