#pragma once

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterItem.h"
#include "core/filters/Stamps.h"
#include "core/filters/Watermark.h"

#include <QList>
#include <QSize>
#include <variant>

namespace vx {

// One imaging call a filter entry makes: the operation of a filter kind with the arguments
// handed over (pass-count filters make one step per pass; Flip makes one step per flip, code 6
// then code 4). Arguments by kind:
//   Brightness, Contrast, Gamma Correction, Soften: level
//   Swirl, Twirl: strength; Rotate: degrees; Black and White: mode
//   Color Balance: red, green, blue; Hue / Saturation: hue, saturation, luminosity
//   Horizontal Wave, Vertical Wave: width, height; Flip: rotate-flip code (6 or 4)
//   Add Border: width, alpha, red, green, blue; Crop: left, top, width, height
//   the one-pass and no-settings effects, Date, Watermark Text, Watermark Image: none
// Date, Watermark Text and Watermark Image hand over their settings instead, laid out for the
// image when they are drawn.
using FilterSettings =
    std::variant<std::monostate, TextStampSettings, DateStampSettings, WatermarkImageSettings>;

struct FilterStep {
    FilterKind kind;
    QList<double> args;
    FilterSettings settings = {};
    friend bool operator==(const FilterStep&, const FilterStep&) = default;
};

// The calls one entry makes on an image of the given size, after its guard: empty when the
// guard holds the filter back, when the name matches no key, or when a number field it needs
// holds no number (or a number beyond the type it is handed over as).
QList<FilterStep> planFilter(const FilterItem& item, QSize imageSize);

// The settings a stamp or watermark image entry hands over, as planFilter reads them: nothing
// (std::monostate) for the other filters and when a number field it needs holds no number.
FilterSettings filterSettings(const FilterItem& item);

} // namespace vx
