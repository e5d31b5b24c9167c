#include "Streams.h"
#include "support/QtPrinters.h"

#include "core/filters/FilterPlan.h"

#include <gtest/gtest.h>

namespace vx {

void PrintTo(const FilterStep& step, std::ostream* os) {
    *os << filterInfo(step.kind).displayName.toStdString() << "(";
    for (double a : step.args)
        *os << a << " ";
    if (const auto* text = std::get_if<TextStampSettings>(&step.settings))
        *os << text->text.toStdString() << " ";
    if (const auto* date = std::get_if<DateStampSettings>(&step.settings))
        *os << date->source << " " << date->format << " ";
    if (const auto* overlay = std::get_if<WatermarkImageSettings>(&step.settings))
        *os << overlay->path.toStdString() << " " << overlay->scale << " ";
    *os << ")";
}

namespace {

using K = FilterKind;

QList<FilterStep> repeat(K kind, int times, QList<double> args = {}) {
    return QList<FilterStep>(times, FilterStep{kind, args});
}

// The guards and arguments of each rule: (name, value, image size) -> the imaging calls.
TEST(FilterPlan, GuardsAndArguments) {
    const QSize photo(300, 200);
    constexpr auto bottomRight = Anchor::RightBottom, centre = Anchor::CenterCenter;
    const struct {
        QString name;
        QString value;
        QList<FilterStep> steps;
    } cases[] = {
        // Pass counts: 0 applies nothing, n applies the one-pass effect n times.
        {"Blur", "0", {}},
        {"Blur", "1", repeat(K::Blur, 1)},
        {"Blur", "10", repeat(K::Blur, 10)},
        {"Sharpen", "3.9", repeat(K::Sharpen, 3)},
        {"Aqua", "-2", {}},
        {"Emboss", "2", repeat(K::Emboss, 2)},
        {"Noise", "40000", {}}, // beyond a 16-bit pass count
        // No settings: always once, the value is not read.
        {"Sepia", "0", {{K::Sepia, {}}}},
        {"Red Eye Correction", "anything", {{K::RedEyeCorrection, {}}}},
        // Levels.
        {"Brightness", "0", {}},
        {"Brightness", "-30", {{K::Brightness, {-30}}}},
        {"Gamma Correction", "12.7", {{K::GammaCorrection, {12}}}},
        {"Soften", "0", {}},
        {"Soften", "-5", {}},
        {"Soften", "40", {{K::Soften, {40}}}},
        {"Swirl", "0", {}},
        {"Twirl", "25", {{K::Twirl, {25}}}},
        {"Black and White", "0", {}},
        {"Black and White", "3", {{K::BlackAndWhite, {3}}}},
        // Rotate: any non-zero angle, 360 included.
        {"Rotate", "0", {}},
        {"Rotate", "360", {{K::Rotate, {360}}}},
        {"Rotate", "-360", {{K::Rotate, {-360}}}},
        {"Rotate", "-45", {{K::Rotate, {-45}}}},
        // Flip: top to bottom (6) first, then left to right (4).
        {"Flip", "0;0", {}},
        {"Flip", "1;0", {{K::Flip, {6}}}},
        {"Flip", "0;1", {{K::Flip, {4}}}},
        {"Flip", "1;1", {{K::Flip, {6}}, {K::Flip, {4}}}},
        {"Flip", "2;0", {}}, // passes the guard, but only "1" flips
        // Waves, colour balance, hue/saturation: any field not "0".
        {"Horizontal Wave", "0;0", {}},
        {"Vertical Wave", "0;20", {{K::VerticalWave, {0, 20}}}},
        {"Color Balance", "0;0;0", {}},
        {"Color Balance", "10;-20;0", {{K::ColorBalance, {10, -20, 0}}}},
        {"Hue / Saturation", "0;0;0", {}},
        {"Hue / Saturation", "0;0;30", {{K::HueSaturation, {0, 0, 30}}}},
        // Add Border: width 0 adds nothing whatever the colour; the colour is opaque ARGB.
        {"Add Border", "0;16777215", {}},
        {"Add Border", "5;16777215", {{K::AddBorder, {5, 255, 255, 255, 255}}}},
        {"Add Border", "7;65535", {{K::AddBorder, {7, 255, 255, 255, 0}}}},
        {"Add Border", "2.5;0", {{K::AddBorder, {2, 255, 0, 0, 0}}}}, // rounded to even
        // Crop on a 300 x 200 photo.
        {"Crop", "0;0;300;200", {}},
        {"Crop", "100;50;400;300", {}}, // clamped to the whole photo
        {"Crop", "10;10;100;50", {{K::Crop, {10, 10, 100, 50}}}},
        {"Crop", "250;10;100;50", {{K::Crop, {0, 10, 100, 50}}}},
        {"Crop", "10;10;1;1", {{K::Crop, {10, 10, 2, 2}}}},
        {"Crop", "9.5;10.5;100.4;49.6", {{K::Crop, {10, 10, 100, 50}}}},
        // Stamps and the watermark hand over their settings, read once.
        {"Date",
         "3;1;Arial;10;False;False;0;0;LeftTop;0;2",
         {{K::Date, {}, DateStampSettings{3, 1, {"Arial", 10, 0, {}, false, Anchor::LeftTop}}}}},
        {"Date", // a source or format beyond 0..3 stamps an empty text
         "7;-1;Arial;12;True;True;255;1;RightBottom;0;3",
         {{K::Date,
           {},
           DateStampSettings{-1, -1, {"Arial", 12, 3, {255, 0, 0}, true, bottomRight}}}}},
        {"Watermark Text",
         "Hi;DejaVu Sans;24.9;TRUE;no;65280;1.5;CenterTop;0;9",
         {{K::WatermarkText,
           {},
           TextStampSettings{"Hi", {"DejaVu Sans", 24, 0, {0, 255, 0}, true, Anchor::CenterTop}}}}},
        {"Watermark Image",
         ";100;LeftTop",
         {{K::WatermarkImage, {}, WatermarkImageSettings{"", 100, Anchor::LeftTop}}}},
        {"Watermark Image",
         "/a/logo.png;75.9;CenterCenter",
         {{K::WatermarkImage, {}, WatermarkImageSettings{"/a/logo.png", 75, centre}}}},
        // A stamp whose size, colour, source or format holds no number, or an overlay whose
        // scale holds none, is skipped.
        {"Watermark Text", "", {}},
        {"Watermark Text", "Hi;Arial;big;False;False;0;0;LeftTop;0;2", {}},
        {"Watermark Text", "Hi;Arial;3000000000;False;False;0;0;LeftTop;0;2", {}},
        {"Date", "3;1;Arial;10;False;False;black;0;LeftTop;0;2", {}},
        {"Date", "today;1;Arial;10;False;False;0;0;LeftTop;0;2", {}},
        {"Watermark Image", "/a/logo.png;half;LeftTop", {}},
        // A key is the upper-cased name; unknown names change nothing.
        {"BLUR", "2", repeat(K::Blur, 2)},
        {"hue / saturation", "5;0;0", {{K::HueSaturation, {5, 0, 0}}}},
        {"Hue/Saturation", "5;0;0", {}},
        {"Oil Paint", "5", {}},
        // A number field that holds no number skips the entry.
        {"Blur", "x", {}},
        {"Brightness", "", {}},
        {"Rotate", "ninety", {}},
        {"Color Balance", "10;x;0", {}},
        {"Add Border", "5;white", {}},
        {"Crop", "0;0;a;b", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planFilter(FilterItem{c.name, true, c.value}, photo), c.steps)
            << c.name.toStdString() << " " << c.value.toStdString();
}

} // namespace
} // namespace vx
