#pragma once

#include "core/filters/FilterItem.h"

#include <QList>
#include <QString>

namespace vx {

// Every filter kind, in catalogue order.
enum class FilterKind {
    Date,
    WatermarkText,
    WatermarkImage,
    Brightness,
    ColorBalance,
    Contrast,
    GammaCorrection,
    HueSaturation,
    Crop,
    Flip,
    Rotate,
    Aqua,
    BlackAndWhite,
    Blur,
    AddBorder,
    RemoveBorder,
    Despeckle,
    Diffuse,
    Dilate,
    EdgeEnhance,
    Emboss,
    Erode,
    Fire,
    Grayscale,
    MirrorRounded,
    Negative,
    Noise,
    Pixelize,
    RedEyeCorrection,
    Relief,
    ScanLine,
    Sepia,
    Sharpen,
    Smooth,
    Soften,
    Swirl,
    Twirl,
    HorizontalWave,
    VerticalWave,
};

// How a filter's FilterValue is laid out.
enum class ValueLayout {
    DateStamp, // 11 fields: source;format;font;size;bold;italic;colour;antialias;anchor;font#;size#
    TextStamp, // 10 fields: text;font;size;bold;italic;colour;antialias;anchor;font#;size#
    WatermarkImage, // path;scale;anchor
    Level,          // one signed or unsigned strength (range below)
    Passes,         // number of times a one-pass effect is applied, 0..10
    Angle,          // Rotate: degrees, -360..360
    Mode,           // Black and White: 0 none, 1 "Nearest", 2 "Ordered Dither", 3 "Burke"
    NoSettings,     // always "0"
    ColorBalance,   // red;green;blue, -255..255 each
    HueSaturation,  // hue;saturation;luminosity, 0..100 each
    Wave,           // width;height, 0..100 each
    Flip,           // vertical;horizontal, "1" or "0" each
    Border,         // width 0..50;colour
    Crop,           // left;top;width;height
};

struct FilterInfo {
    FilterKind kind;
    QString displayName; // as stored in the chain and shown in the editor's caption
    QString key;         // the display name upper-cased; the chain applier matches on it
    QString menuGroup;   // sub-menu of the filter menu: "Annotate", "Adjust Color", ...
    QString subMenu;     // "Border" or "Wave" inside "Effects"; empty otherwise
    QString editorPanel; // objectName of the editor's group box, e.g. "gb100"
    ValueLayout layout;
    int minimum = 0; // range of the single number of Level, Passes, Angle and Mode layouts
    int maximum = 0;

    // The filter menu's caption (Red Eye Correction carries a trailing blank there).
    QString menuCaption() const;
};

// The 39 filters in catalogue order (menu order within each group).
const QList<FilterInfo>& filterCatalogue();

// The menu groups in menu order.
const QStringList& filterMenuGroups();

// Lookup by display name (exact text) and by key (the upper-cased display name).
const FilterInfo* findFilterByName(const QString& displayName);
const FilterInfo* findFilterByKey(const QString& key);
const FilterInfo& filterInfo(FilterKind kind);
// The entry a chain item names (by its upper-cased display name), or nothing.
const FilterInfo* filterInfoOf(const FilterItem& item);

// What the editor writes for a new filter when the user presses OK without changing anything;
// photoWidth and photoHeight are the preview photo's size (Crop's default is the whole photo).
// The stamps default to the Arial family (or its stand-in) at its position in the font list.
QString defaultFilterValue(FilterKind kind, int photoWidth = 0, int photoHeight = 0);

} // namespace vx
