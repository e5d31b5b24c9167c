/*
 * Builds the single table of filters the program offers, and the lookups over it. Each row is made
 * through describe and the small builders below. A row names the filter, its menu group and editor
 * panel, and the fields its value text holds with their ranges and defaults. It also gives the
 * function that applies it to an image through a FilterCall, and the rule that shrinks its
 * settings for a reduced preview copy. The table is built once on first use and kept for the life
 * of the program, so lookups by kind, display name or upper-cased key hand out references and
 * pointers into it. defaultFilterValue fills a new value from a row's field list, and
 * scaledForPreview rewrites a value with the row's rule.
 */
#include "core/filters/FilterCatalogue.h"

#include "core/common/Numbers.h"
#include "core/filters/FilterCall.h"
#include "core/filters/FilterItem.h"
#include "core/filters/FilterValue.h"
#include "core/filters/FontLists.h"
#include "core/filters/Stamps.h"
#include "core/filters/Watermark.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Transform.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vx {

// Only Red Eye Correction's caption differs from its display name, by a trailing space.
QString FilterInfo::menuCaption() const {
    return kind == FilterKind::RedEyeCorrection ? displayName + u' ' : displayName;
}

namespace {

namespace im = imaging;
using imaging::Image;
using imaging::Status;

// These are the four menu groups; filterMenuGroups returns them in this order.
const QString annotate = QStringLiteral("Annotate");
const QString adjust = QStringLiteral("Adjust Color");
const QString transform = QStringLiteral("Transform");
const QString effects = QStringLiteral("Effects");

// Field lists shared by several filters.
FilterField integer(im::EffectRange range, const QString& defaultText = QStringLiteral("0")) {
    // A whole-number field bounded by an imaging range, with the default text "0" unless another
    // is given.
    return {FieldKind::Integer, range.minimum, range.maximum, defaultText};
}
FilterField number(im::EffectRange range) {
    return {FieldKind::Number, range.minimum, range.maximum, QStringLiteral("0")};
}
// One integer field holding the pass count of the effects built by passEffect.
const QList<FilterField> passes = {integer(im::kPassRange)};
// A single integer field with a 0..0 range and the text "0", which is the value text of filters
// without settings.
const QList<FilterField> noSettings = {{FieldKind::Integer, 0, 0, QStringLiteral("0")}};
// The nine style fields shared by both stamps. The font name and font position are filled by
// defaultFilterValue from the installed font list rather than from a default text.
const QList<FilterField> stampStyle = {
    {FieldKind::FontName},
    {FieldKind::Integer, 0, 0, QStringLiteral("10")},    // size in points
    {FieldKind::Boolean, 0, 0, QStringLiteral("False")}, // bold
    {FieldKind::Boolean, 0, 0, QStringLiteral("False")}, // italic
    {FieldKind::Colour, 0, 0, QStringLiteral("0")},
    {FieldKind::OnOff, 0, 0, QStringLiteral("0")}, // anti-aliasing
    {FieldKind::Anchor, 0, 0, QStringLiteral("LeftTop")},
    {FieldKind::FontPosition},
    integer(kFontSizePositionRange, QString::number(kDefaultFontSizePosition)),
};

QList<FilterField> dateStampFields() {
    // Date source (default 3) and date format (default 1) come first, so the style's size in
    // points sits at position 3, the one the Date row scales for previews.
    return QList<FilterField>{integer(kDateSourceRange, QStringLiteral("3")),
                              integer(kDateFormatRange, QStringLiteral("1"))} +
           stampStyle;
}
QList<FilterField> textStampFields() {
    // The text itself comes first, which puts the size in points at position 2, the one Watermark
    // Text scales.
    return QList<FilterField>{{FieldKind::Text}} + stampStyle;
}

// Stamps that could not be drawn leave the image as it is; the chain goes on.
Status stamped(bool drawn) {
    // A false from the drawing call, or a step without stamp settings, becomes a failure Status
    // with this message.
    return drawn ? Status() : Status::failure("the stamp could not be drawn");
}

// Stand-in rules (PreviewScaleRule), shared by the rows below.

// Nothing measured in pixels: colours, flips, rotation, and the effects whose sizes are fractions
// of the picture (waves, swirls, pixelize blocks, scan lines, the rounded mirror).
FilterItem scaleFree(const FilterItem& item, double) {
    // The item comes back unchanged, so the preview copy runs with the page's settings.
    return item;
}

// The number fields at `positions` multiplied by `factor` and rounded; one that was above 0
// stays at least `least`. Fields that hold no usable number are left for the applier to refuse.
FilterItem scaledFields(FilterItem item, std::initializer_list<int> positions, double factor,
                        int least) {
    // Splits the value into its field texts; fields not named in positions are joined back as they
    // were.
    QStringList fields = SplitFilterValue(item.value);
    for (const int f : positions) {
        const auto value = parseDecimal(filterField(fields, f));
        // A position past the end, a text that is not a number, or a product beyond a billion is
        // left untouched, which also keeps the result well within 64 bits.
        if (f >= fields.size() || !value || std::abs(*value * factor) > 1e9)
            continue;
        // Example: a Crop width of 1000 at scale 0.25 becomes 250; a width of 1 gives 0.25,
        // rounded to 0 and raised back to 1. Zero and negative values are not raised.
        qint64 scaled = roundHalfEven(*value * factor);
        if (*value > 0)
            scaled = std::max<qint64>(scaled, least);
        // The new text is a whole number even when the field held a decimal.
        fields[f] = QString::number(scaled);
    }
    item.value = JoinFilterValue(fields);
    // The item keeps its name and enabled flag; only the value text changes.
    return item;
}

// Settings in pixels: the copy's pixels are `scale` of the page's.
template <int... Fields> FilterItem pixelFields(const FilterItem& item, double scale) {
    // The least of 1 keeps a positive pixel size from vanishing on a small copy.
    return scaledFields(item, {Fields...}, scale, 1);
}

// Passes whose spreads add up like variances (gaussian and box blurs, grain): seen reduced by
// `scale`, p passes look like p * scale^2 passes on the copy.
FilterItem spreadByArea(const FilterItem& item, double scale) {
    // Example: Blur with 8 passes at scale 0.5 becomes 8 x 0.25 = 2 passes; 2 passes become 0.5,
    // which rounds half to even to 0, so the copy is not blurred.
    return scaledFields(item, {0}, scale * scale, 0);
}

// A window or spread that grows in step with the setting (rank windows, Soften's radius).
FilterItem spreadByLength(const FilterItem& item, double scale) {
    // Example: Erode with 4 passes at scale 0.5 becomes 2, and Soften at 50 becomes 25.
    return scaledFields(item, {0}, scale, 0);
}

// Changes of a pixel or two (jitter, a 3 x 3 median), invisible once the picture is halved.
FilterItem tooFineWhenHalved(const FilterItem& item, double scale) {
    FilterItem off = item;
    // Below half size the filter is switched off for the copy; exactly 0.5 keeps it on, and a
    // disabled item stays disabled.
    off.enabled = item.enabled && scale >= 0.5;
    return off;
}

// The key is the display name upper-cased.
FilterInfo describe(FilterInfo info) {
    // Every row's key is made here, so findFilterByKey matches on the upper-cased display name.
    info.key = info.displayName.toUpper();
    return info;
}

// An effect repeated for its pass count, set on the general slider.
FilterInfo passEffect(FilterKind kind, const char* name, ApplyFunction apply,
                      PreviewScaleRule previewScale) {
    // Pass effects take their count from the general slider panel and are marked slow; each call's
    // count reaches apply as FilterCall::passes.
    return describe({.kind = kind,
                     .displayName = QString::fromLatin1(name),
                     .menuGroup = effects,
                     .panel = PanelKind::Sliders,
                     .editorPanel = QStringLiteral("gbGeneral"),
                     .layout = ValueLayout::Passes,
                     .fields = passes,
                     .apply = apply,
                     .cost = FilterCost::Slow,
                     .previewScale = previewScale});
}

// An effect without settings.
FilterInfo plainEffect(FilterKind kind, const char* name, ApplyFunction apply,
                       PreviewScaleRule previewScale) {
    // Effects without settings share the noSettings field list and the gbNoSettings panel, and are
    // marked slow.
    return describe({.kind = kind,
                     .displayName = QString::fromLatin1(name),
                     .menuGroup = effects,
                     .panel = PanelKind::NoSettings,
                     .editorPanel = QStringLiteral("gbNoSettings"),
                     .layout = ValueLayout::NoSettings,
                     .fields = noSettings,
                     .apply = apply,
                     .cost = FilterCost::Slow,
                     .previewScale = previewScale});
}

// Brightness, Contrast and Gamma: one level, centred on 0, pixel by pixel.
FilterInfo adjustment(FilterKind kind, const char* name, ApplyFunction apply) {
    // Adjustments are marked pixelLocal, take no preview scaling and keep the default cost.
    return describe({.kind = kind,
                     .displayName = QString::fromLatin1(name),
                     .menuGroup = adjust,
                     .panel = PanelKind::Sliders,
                     .editorPanel = QStringLiteral("gb100"),
                     .layout = ValueLayout::Level,
                     .fields = {integer(im::kAdjustmentRange)},
                     .apply = apply,
                     .pixelLocal = true,
                     .previewScale = scaleFree});
}

// Swirl and Twirl: one strength turning the picture about its centre.
FilterInfo twist(FilterKind kind, const char* name, ApplyFunction apply) {
    // The strength is a decimal field, read through argf as a float.
    return describe({.kind = kind,
                     .displayName = QString::fromLatin1(name),
                     .menuGroup = effects,
                     .panel = PanelKind::Sliders,
                     .editorPanel = QStringLiteral("gbSwirlTwirl"),
                     .layout = ValueLayout::Level,
                     .fields = {number(im::kPercentRange)},
                     .apply = apply,
                     .cost = FilterCost::Slow,
                     .previewScale = scaleFree});
}

FilterInfo pixelLocal(FilterInfo info) {
    // Grayscale, Negative and Sepia are the plain effects given this flag.
    info.pixelLocal = true;
    return info;
}

// filterInfo looks rows up by the numeric value of their FilterKind, so each row must stay at its
// kind's position in this list.
QList<FilterInfo> buildCatalogue() {
    using K = FilterKind;
    using L = ValueLayout;
    using P = PanelKind;
    using C = FilterCall;
    constexpr auto slow = FilterCost::Slow;
    // Rows that omit reach keep FilterInfo's default; this value marks the ones that reach the
    // whole image.
    constexpr auto whole = FilterReach::WholeImage;
    return {
        describe({.kind = K::Date,
                  .displayName = "Date",
                  .menuGroup = annotate,
                  .panel = P::DateStamp,
                  .editorPanel = "gbDate",
                  .layout = L::DateStamp,
                  .fields = dateStampFields(),
                  .apply =
                      [](Image& i, const C& c) {
                          const auto* date = c.settings<DateStampSettings>();
                          // A clock in the chain context, when one is set, supplies the stamp's
                          // time; otherwise the system clock does.
                          const QDateTime now =
                              c.context.now ? c.context.now() : QDateTime::currentDateTime();
                          // A step without date settings fails the same way as a stamp that could
                          // not be drawn.
                          return stamped(date && ApplyDateStamp(i, *date, c.context.sourcePhotoPath,
                                                                now, c.context.warning));
                      },
                  .reach = whole,
                  .previewScale = pixelFields<3>}),
        describe({.kind = K::WatermarkText,
                  .displayName = "Watermark Text",
                  .menuGroup = annotate,
                  .panel = P::TextStamp,
                  .editorPanel = "gbComment",
                  .layout = L::TextStamp,
                  .fields = textStampFields(),
                  .apply =
                      [](Image& i, const C& c) {
                          const auto* text = c.settings<TextStampSettings>();
                          // Missing text settings fail the same way as a stamp that could not be
                          // drawn.
                          return stamped(text && ApplyTextStamp(i, *text, c.context.warning));
                      },
                  .reach = whole,
                  .previewScale = pixelFields<2>}),
        describe({.kind = K::WatermarkImage,
                  .displayName = "Watermark Image",
                  .menuGroup = annotate,
                  .panel = P::WatermarkImage,
                  .editorPanel = "gbWatermarkImage",
                  .layout = L::WatermarkImage,
                  .fields = {{FieldKind::Path},
                             {FieldKind::Integer, 0, 0, QStringLiteral("100")}, // percent
                             {FieldKind::Anchor, 0, 0, QStringLiteral("LeftTop")}},
                  // A missing or unreadable overlay draws nothing, as the batch expects.
                  .apply =
                      [](Image& i, const C& c) {
                          if (const auto* overlay = c.settings<WatermarkImageSettings>())
                              SetWatermarkImage(i, *overlay, c.context.warning);
                          // Success is returned whatever happened, including for a step with no
                          // overlay settings, so this filter never reports a failure.
                          return Status();
                      },
                  .reach = whole,
                  .previewScale = pixelFields<1>}),
        adjustment(K::Brightness, "Brightness",
                   [](Image& i, const C& c) { return im::adjustBrightness(i, c.arg(0)); }),
        describe({.kind = K::ColorBalance,
                  .displayName = "Color Balance",
                  .menuGroup = adjust,
                  .panel = P::Sliders,
                  .editorPanel = "gbColorBalance",
                  .layout = L::ColorBalance,
                  .fields = {integer(im::kColorShiftRange), integer(im::kColorShiftRange),
                             integer(im::kColorShiftRange)},
                  .apply =
                      [](Image& i, const C& c) {
                          return im::adjustColorBalance(i, c.arg(0), c.arg(1), c.arg(2));
                      },
                  .pixelLocal = true,
                  .previewScale = scaleFree}),
        adjustment(K::Contrast, "Contrast",
                   [](Image& i, const C& c) { return im::adjustContrast(i, c.arg(0)); }),
        adjustment(K::GammaCorrection, "Gamma Correction",
                   [](Image& i, const C& c) { return im::adjustGamma(i, c.arg(0)); }),
        describe({.kind = K::HueSaturation,
                  .displayName = "Hue / Saturation",
                  .menuGroup = adjust,
                  .panel = P::Sliders,
                  .editorPanel = "gbHueSaturation",
                  .layout = L::HueSaturation,
                  .fields = {number(im::kPercentRange), number(im::kPercentRange),
                             number(im::kPercentRange)},
                  .apply =
                      [](Image& i, const C& c) {
                          // The three percentages reach the imaging call as floats, so decimal
                          // settings keep their fractions.
                          return im::adjustHueSaturationLuminosity(i, c.argf(0), c.argf(1),
                                                                   c.argf(2));
                      },
                  .pixelLocal = true,
                  .previewScale = scaleFree}),
        describe({.kind = K::Crop,
                  .displayName = "Crop",
                  .menuGroup = transform,
                  .panel = P::Crop,
                  .editorPanel = "gbCrop",
                  .layout = L::Crop,
                  .fields = {{FieldKind::Integer, 0, 0, QStringLiteral("0")},
                             {FieldKind::Integer, 0, 0, QStringLiteral("0")},
                             {FieldKind::PhotoWidth},
                             {FieldKind::PhotoHeight}},
                  .apply =
                      [](Image& i, const C& c) {
                          // The default value is 0, 0 and the photo's own width and height, filled
                          // in by defaultFilterValue.
                          return im::crop(i, c.arg(0), c.arg(1), c.arg(2), c.arg(3));
                      },
                  .reach = whole,
                  .previewScale = pixelFields<0, 1, 2, 3>}),
        describe({.kind = K::Flip,
                  .displayName = "Flip",
                  .menuGroup = transform,
                  .panel = P::Flip,
                  .editorPanel = "gbFlip",
                  .layout = L::Flip,
                  .fields = {{FieldKind::OnOff, 0, 0, QStringLiteral("0")},
                             {FieldKind::OnOff, 0, 0, QStringLiteral("0")}},
                  .apply =
                      [](Image& i, const C& c) {
                          // Only arg 0 is read, as an im::RotateFlip value.
                          return im::rotateFlip(i, static_cast<im::RotateFlip>(c.arg(0)));
                      },
                  .pixelLocal = true,
                  .previewScale = scaleFree}),
        describe({.kind = K::Rotate,
                  .displayName = "Rotate",
                  .menuGroup = transform,
                  .panel = P::Rotate,
                  .editorPanel = "gbRotate",
                  .layout = L::Angle,
                  .fields = {number(im::kRotationRange)},
                  .apply = [](Image& i, const C& c) { return im::rotate(i, c.argf(0)); },
                  .reach = whole,
                  .previewScale = scaleFree}),
        passEffect(
            K::Aqua, "Aqua", [](Image& i, const C& c) { return im::aqua(i, c.passes); }, scaleFree),
        describe({.kind = K::BlackAndWhite,
                  .displayName = "Black and White",
                  .menuGroup = effects,
                  .panel = P::BlackAndWhite,
                  .editorPanel = "gbBlackAndWhite",
                  .layout = L::Mode,
                  .fields = {integer(im::kBlackAndWhiteModeRange)},
                  .apply =
                      [](Image& i, const C& c) {
                          // The mode number is cast to im::BlackAndWhiteMode; its field is bounded
                          // by kBlackAndWhiteModeRange.
                          return im::blackAndWhite(i, static_cast<im::BlackAndWhiteMode>(c.arg(0)));
                      },
                  .previewScale = scaleFree}),
        passEffect(
            K::Blur, "Blur", [](Image& i, const C& c) { return im::blur(i, c.passes); },
            spreadByArea),
        describe({.kind = K::AddBorder,
                  .displayName = "Add Border",
                  .menuGroup = effects,
                  .subMenu = "Border",
                  .panel = P::Border,
                  .editorPanel = "gbBorder",
                  .layout = L::Border,
                  .fields = {integer(im::kBorderWidthRange),
                             {FieldKind::Colour, 0, 0, QStringLiteral("0")}},
                  .apply =
                      [](Image& i, const C& c) {
                          // Arg 0 is the border width, which preview scaling shrinks; args 1 to 4
                          // are handed to argbColor to build the colour.
                          return im::addBorder(
                              i, c.arg(0), im::argbColor(c.arg(1), c.arg(2), c.arg(3), c.arg(4)));
                      },
                  .reach = whole,
                  .previewScale = pixelFields<0>}),
        describe({.kind = K::RemoveBorder,
                  .displayName = "Remove Border",
                  .menuGroup = effects,
                  .subMenu = "Border",
                  .panel = P::NoSettings,
                  .editorPanel = "gbNoSettings",
                  .layout = L::NoSettings,
                  .fields = noSettings,
                  .apply = [](Image& i, const C&) { return im::removeBorder(i); },
                  .reach = whole,
                  .cost = slow,
                  .previewScale = scaleFree}),
        plainEffect(
            K::Despeckle, "Despeckle", [](Image& i, const C&) { return im::despeckle(i); },
            tooFineWhenHalved),
        plainEffect(
            K::Diffuse, "Diffuse", [](Image& i, const C&) { return im::diffuse(i); },
            tooFineWhenHalved),
        passEffect(
            K::Dilate, "Dilate", [](Image& i, const C& c) { return im::dilate(i, c.passes); },
            spreadByLength),
        passEffect(
            K::EdgeEnhance, "Edge Enhance",
            [](Image& i, const C& c) { return im::edgeEnhance(i, c.passes); }, scaleFree),
        passEffect(
            K::Emboss, "Emboss",
            [](Image& i, const C& c) {
                // The grey is fixed; only the pass count comes from the settings.
                return im::emboss(i, im::argbColor(255, 128, 128, 128), c.passes); // grey 8421504
            },
            scaleFree),
        passEffect(
            K::Erode, "Erode", [](Image& i, const C& c) { return im::erode(i, c.passes); },
            spreadByLength),
        plainEffect(
            K::Fire, "Fire", [](Image& i, const C&) { return im::fire(i); }, scaleFree),
        pixelLocal(plainEffect(
            K::Grayscale, "Grayscale", [](Image& i, const C&) { return im::grayscale(i); },
            scaleFree)),
        passEffect(
            K::MirrorRounded, "Mirror Rounded",
            [](Image& i, const C& c) { return im::mirrorRounded(i, c.passes); }, scaleFree),
        pixelLocal(plainEffect(
            K::Negative, "Negative", [](Image& i, const C&) { return im::negative(i); },
            scaleFree)),
        passEffect(
            K::Noise, "Noise", [](Image& i, const C& c) { return im::noise(i, c.passes); },
            spreadByArea),
        plainEffect(
            K::Pixelize, "Pixelize", [](Image& i, const C&) { return im::pixelize(i); }, scaleFree),
        plainEffect(
            K::RedEyeCorrection, "Red Eye Correction",
            [](Image& i, const C&) { return im::redEyeCorrection(i); }, scaleFree),
        plainEffect(
            K::Relief, "Relief", [](Image& i, const C&) { return im::relief(i); }, scaleFree),
        plainEffect(
            K::ScanLine, "ScanLine", [](Image& i, const C&) { return im::scanLine(i); }, scaleFree),
        pixelLocal(plainEffect(
            K::Sepia, "Sepia", [](Image& i, const C&) { return im::sepia(i); }, scaleFree)),
        passEffect(
            K::Sharpen, "Sharpen", [](Image& i, const C& c) { return im::sharpen(i, c.passes); },
            scaleFree),
        passEffect(
            K::Smooth, "Smooth", [](Image& i, const C& c) { return im::smooth(i, c.passes); },
            spreadByArea),
        describe({.kind = K::Soften,
                  .displayName = "Soften",
                  .menuGroup = effects,
                  .panel = P::Sliders,
                  .editorPanel = "gbSoften",
                  .layout = L::Level,
                  .fields = {integer(im::kPercentRange)},
                  .apply = [](Image& i, const C& c) { return im::soften(i, c.arg(0)); },
                  .previewScale = spreadByLength}),
        twist(K::Swirl, "Swirl", [](Image& i, const C& c) { return im::swirl(i, c.argf(0)); }),
        twist(K::Twirl, "Twirl", [](Image& i, const C& c) { return im::twirl(i, c.argf(0)); }),
        describe({.kind = K::HorizontalWave,
                  .displayName = "Horizontal Wave",
                  .menuGroup = effects,
                  .subMenu = "Wave",
                  .panel = P::Sliders,
                  .editorPanel = "gbWave",
                  .layout = L::Wave,
                  .fields = {integer(im::kPercentRange), integer(im::kPercentRange)},
                  .apply = [](Image& i,
                              const C& c) { return im::horizontalWave(i, c.arg(0), c.arg(1)); },
                  .cost = slow,
                  .previewScale = scaleFree}),
        describe(
            {.kind = K::VerticalWave,
             .displayName = "Vertical Wave",
             .menuGroup = effects,
             .subMenu = "Wave",
             .panel = P::Sliders,
             .editorPanel = "gbWave",
             .layout = L::Wave,
             .fields = {integer(im::kPercentRange), integer(im::kPercentRange)},
             .apply = [](Image& i, const C& c) { return im::verticalWave(i, c.arg(0), c.arg(1)); },
             .cost = slow,
             .previewScale = scaleFree}),
    };
}

} // namespace

const QList<FilterInfo>& filterCatalogue() {
    // The table is built on the first call and never changed, so the pointers the lookups below
    // hold into it stay valid for the program's life.
    static const QList<FilterInfo> catalogue = buildCatalogue();
    return catalogue;
}

const QStringList& filterMenuGroups() {
    static const QStringList groups = {annotate, adjust, transform, effects};
    return groups;
}

const FilterInfo* findFilterByName(const QString& displayName) {
    // Keys are exact, case-sensitive display names; a later row with the same name would replace
    // an earlier one, and an unknown name gives null.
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
    // Upper-casing the item's name the way describe does lets "blur" and "BLUR" both find the Blur
    // row.
    return findFilterByKey(item.displayName.toUpper());
}

FilterItem scaledForPreview(const FilterItem& item, double scale) {
    const FilterInfo* info = filterInfoOf(item);
    // An unknown filter, or a row without a rule, leaves the item as it is.
    return info && info->previewScale ? info->previewScale(item, scale) : item;
}

const FilterInfo& filterInfo(FilterKind kind) {
    return filterCatalogue().at(static_cast<qsizetype>(kind));
}

QString defaultFilterValue(FilterKind kind, int photoWidth, int photoHeight) {
    const QList<FilterField>& fields = filterInfo(kind).fields;
    // The installed font list is read only for field lists with a font name, which are the two
    // stamps.
    const bool needsFont = std::any_of(fields.begin(), fields.end(), [](const FilterField& f) {
        return f.kind == FieldKind::FontName;
    });
    QStringList fonts;
    int arial = 0;
    // Without a font field the list stays empty and the position stays 0.
    if (needsFont) {
        fonts = fontNameList();
        arial = arialPosition(fonts);
    }
    QStringList texts;
    // Example: Crop for a 640 x 480 photo gives the texts "0", "0", "640" and "480".
    for (const FilterField& field : fields) {
        switch (field.kind) {
        case FieldKind::FontName:
            // With no fonts installed, the name falls back to the text "Arial".
            texts << (fonts.isEmpty() ? QStringLiteral("Arial") : fonts.at(arial));
            break;
        case FieldKind::FontPosition:
            // This is the position of the chosen font in the list, as arialPosition found it.
            texts << QString::number(arial);
            break;
        case FieldKind::PhotoWidth:
            texts << QString::number(photoWidth);
            break;
        case FieldKind::PhotoHeight:
            texts << QString::number(photoHeight);
            break;
        default:
            texts << field.defaultText;
            break;
        }
    }
    // There is one text per field, in field order, so positions in the value match positions in
    // the field list, which scaledFields relies on.
    return JoinFilterValue(texts);
}

} // namespace vx
