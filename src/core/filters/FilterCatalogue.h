#pragma once

#include "core/filters/FilterItem.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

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

// How the planner reads a filter's FilterValue (the fields below say what each field holds).
enum class ValueLayout {
    DateStamp,
    TextStamp,
    WatermarkImage,
    Level,      // one signed or unsigned strength
    Passes,     // number of times a one-pass effect is applied
    Angle,      // Rotate: degrees
    Mode,       // Black and White: 0 none, 1 "Nearest", 2 "Ordered Dither", 3 "Burke"
    NoSettings, // always "0"
    ColorBalance,
    HueSaturation,
    Wave,
    Flip,
    Border,
    Crop,
};

// The kind of editor panel that sets a filter up.
enum class PanelKind {
    Sliders, // one to three sliders, one per field
    Rotate,
    Flip,
    BlackAndWhite,
    Border,
    Crop,
    NoSettings,
    TextStamp,
    DateStamp,
    WatermarkImage,
};

// What one field of a FilterValue holds.
enum class FieldKind {
    Integer,
    Number,       // decimal, handed over as single precision
    Text,         // free text (the watermark's words)
    Boolean,      // "True" / "False"
    OnOff,        // "1" / "0"
    Colour,       // a colour number (blue, green, red bytes from the high end)
    Anchor,       // one of the nine anchor names
    Path,         // a file
    FontName,     // defaults to the Arial family (or its stand-in)
    FontPosition, // that family's position in the font list
    PhotoWidth,   // defaults to the preview photo's width
    PhotoHeight,  // defaults to the preview photo's height
};

struct FilterField {
    FieldKind kind = FieldKind::Integer;
    int minimum = 0; // the range a user may choose (Integer and Number fields); 0..0: none stated
    int maximum = 0;
    QString defaultText = {}; // what a new filter starts with (the computed kinds ignore it)
};

// How heavy a filter's preview is: a slow one shows the editor's progress bar.
enum class FilterCost { Quick, Slow };

// Whether the previews' marked rectangle limits a filter. Filters that change the image's size,
// and the stamps and watermark image, always work on the whole image.
enum class FilterReach { Region, WholeImage };

// What a filter's apply function is handed (FilterCall.h).
struct FilterCall;
using ApplyFunction = imaging::Status (*)(imaging::Image& image, const FilterCall& call);

// How a filter's settings change for a stand-in computed on a copy of the page reduced by
// `scale` (0..1): the entry to apply to the copy, so that its picture looks like the full-size
// result seen at the copy's size. Settings in pixels (a border's width, a text's size, a crop
// rectangle, an overlay's size) are scaled; a neighbourhood effect gets the spread that matches
// at that size; an effect too fine to show at that size comes back disabled.
using PreviewScaleRule = FilterItem (*)(const FilterItem& item, double scale);

// One filter, described once: everything the applier, the planner, the previews, the editor and
// the filter menu need to know about it.
struct FilterInfo {
    FilterKind kind = FilterKind::Date;
    QString displayName = {}; // as stored in the chain and shown in the editor's caption
    QString key = {};         // the display name upper-cased; the chain applier matches on it
    QString menuGroup = {};   // sub-menu of the filter menu: "Annotate", "Adjust Color", ...
    QString subMenu = {};     // "Border" or "Wave" inside "Effects"; empty otherwise
    PanelKind panel = PanelKind::NoSettings;
    QString editorPanel = {}; // objectName of the editor's group box, e.g. "gb100"
    ValueLayout layout = ValueLayout::NoSettings;
    QList<FilterField> fields = {}; // in FilterValue order
    ApplyFunction apply = nullptr;
    FilterReach reach = FilterReach::Region;
    // Works pixel by pixel without changing the size, so a copy reduced for showing gives the
    // same picture at the viewer's scale (the previews' quick stand-in).
    bool pixelLocal = false;
    FilterCost cost = FilterCost::Quick;
    // Never empty in the catalogue: filters that measure nothing in pixels keep their settings.
    PreviewScaleRule previewScale = nullptr;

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

// The entry as the filter's previewScale rule gives it for a copy reduced by `scale`; the entry
// itself for a name the catalogue lacks.
FilterItem scaledForPreview(const FilterItem& item, double scale);

// What the editor writes for a new filter when the user presses OK without changing anything:
// the fields' defaults. photoWidth and photoHeight are the preview photo's size (Crop's default
// is the whole photo). The stamps default to the Arial family (or its stand-in) at its position
// in the font list.
QString defaultFilterValue(FilterKind kind, int photoWidth = 0, int photoHeight = 0);

} // namespace vx
