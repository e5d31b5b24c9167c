/*
 * Checks the filter catalogue: its 39 entries, lookups by name and key, menu groups, editor
 * panels, default values and field ranges. It also checks that filters marked pixel-local give
 * nearly the same pixels whether applied before or after a reduction. Default stamp values depend
 * on the installed fonts, so the expected texts are built from fontNameList and arialPosition.
 */
#include "Streams.h"
#include "support/QtPrinters.h"

#include "platform/imaging/effects/Probe.h"

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "core/filters/FilterValue.h"
#include "core/filters/FontLists.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Resize.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace vx {
namespace {

// Each entry's kind equals its position and its key is the display name in upper case; both
// lookups return the catalogue entry itself.
TEST(Catalogue, ThirtyNineFiltersEachFoundByNameAndKey) {
    const auto& catalogue = filterCatalogue();
    ASSERT_EQ(catalogue.size(), 39);
    QSet<QString> keys;
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        const FilterInfo& info = catalogue.at(i);
        EXPECT_EQ(static_cast<qsizetype>(info.kind), i);
        EXPECT_EQ(info.key, info.displayName.toUpper());
        EXPECT_EQ(findFilterByName(info.displayName), &info);
        EXPECT_EQ(findFilterByKey(info.key), &info);
        EXPECT_TRUE(filterMenuGroups().contains(info.menuGroup)) << info.displayName;
        keys.insert(info.key);
    }
    EXPECT_EQ(keys.size(), 39);
    EXPECT_EQ(findFilterByKey("HUE / SATURATION")->kind, FilterKind::HueSaturation);
    // Name lookup is case-sensitive, and key lookup does not ignore the spaces around the slash.
    EXPECT_EQ(findFilterByName("hue / saturation"), nullptr); // names match exactly
    EXPECT_EQ(findFilterByKey("HUE/SATURATION"), nullptr);
    // The red-eye caption keeps a trailing space.
    EXPECT_EQ(filterInfo(FilterKind::RedEyeCorrection).menuCaption(), "Red Eye Correction ");
    EXPECT_EQ(filterInfo(FilterKind::Blur).menuCaption(), "Blur");
}

TEST(Catalogue, GroupsPanelsAndLayoutsOfSomeEntries) {
    EXPECT_EQ(filterMenuGroups(),
              (QStringList{"Annotate", "Adjust Color", "Transform", "Effects"}));
    const FilterInfo& border = filterInfo(FilterKind::AddBorder);
    EXPECT_EQ(border.menuGroup, "Effects");
    EXPECT_EQ(border.subMenu, "Border");
    EXPECT_EQ(border.editorPanel, "gbBorder");
    EXPECT_EQ(filterInfo(FilterKind::VerticalWave).subMenu, "Wave");
    EXPECT_EQ(filterInfo(FilterKind::Contrast).editorPanel, "gb100");
    EXPECT_EQ(filterInfo(FilterKind::Emboss).layout, ValueLayout::Passes);
    EXPECT_EQ(filterInfo(FilterKind::Rotate).fields.first().minimum, -360);
    EXPECT_EQ(filterInfo(FilterKind::Soften).fields.first().minimum, 0);
    EXPECT_EQ(filterInfo(FilterKind::Date).menuGroup, "Annotate");
}

TEST(Catalogue, DefaultValues) {
    // Crop's default covers the whole image, so it takes the width and height; the other defaults
    // shown are fixed texts.
    EXPECT_EQ(defaultFilterValue(FilterKind::Crop, 640, 480), "0;0;640;480");
    EXPECT_EQ(defaultFilterValue(FilterKind::Blur), "0");
    EXPECT_EQ(defaultFilterValue(FilterKind::Sepia), "0");
    EXPECT_EQ(defaultFilterValue(FilterKind::ColorBalance), "0;0;0");
    EXPECT_EQ(defaultFilterValue(FilterKind::Flip), "0;0");
    EXPECT_EQ(defaultFilterValue(FilterKind::AddBorder), "0;0");
    EXPECT_EQ(defaultFilterValue(FilterKind::WatermarkImage), ";100;LeftTop");

    // If arialPosition falls outside the list, value() falls back to the name Arial.
    const QStringList fonts = fontNameList();
    const int arial = arialPosition(fonts);
    const QString name = fonts.value(arial, "Arial");
    EXPECT_EQ(defaultFilterValue(FilterKind::WatermarkText),
              QString(";%1;10;False;False;0;0;LeftTop;%2;2").arg(name).arg(arial));
    EXPECT_EQ(defaultFilterValue(FilterKind::Date),
              QString("3;1;%1;10;False;False;0;0;LeftTop;%2;2").arg(name).arg(arial));
}

// One pass over every entry, tagged by display name in failures.
TEST(Catalogue, EveryDescriptorIsComplete) {
    for (const FilterInfo& info : filterCatalogue()) {
        SCOPED_TRACE(info.displayName.toStdString());
        EXPECT_NE(info.apply, nullptr);
        EXPECT_FALSE(info.fields.isEmpty());
        // A new filter's value has one text per described field.
        EXPECT_EQ(SplitFilterValue(defaultFilterValue(info.kind, 10, 10)).size(),
                  info.fields.size());
        // Sliders need a range, and start inside it.
        if (info.panel == PanelKind::Sliders) {
            for (const FilterField& field : info.fields) {
                EXPECT_LT(field.minimum, field.maximum);
                const int start = field.defaultText.toInt();
                EXPECT_TRUE(start >= field.minimum && start <= field.maximum);
            }
        }
        // What draws on the whole image or changes its size cannot be a pixel-local stand-in.
        if (info.reach == FilterReach::WholeImage) {
            EXPECT_FALSE(info.pixelLocal);
        }
    }
}

// A pixel-local filter may be previewed on a reduced copy: filtering then reducing gives what
// reducing then filtering gives. Each such filter is tried with a setting that changes pixels.
TEST(Catalogue, PixelLocalFiltersCommuteWithReduction) {
    // Six filters get an explicit setting; every other pixel-local filter uses its default value,
    // which must then change the pixels for the check below.
    const QHash<FilterKind, QString> settings = {
        {FilterKind::Brightness, "40"},          {FilterKind::Contrast, "-35"},
        {FilterKind::GammaCorrection, "30"},     {FilterKind::ColorBalance, "40;-30;20"},
        {FilterKind::HueSaturation, "20;40;10"}, {FilterKind::Flip, "1;1"},
    };
    // A 320 by 240 sample reduced to 80 by 60, a quarter in each direction.
    const imaging::Image photo = imaging::makeSamplePhoto(320, 240);
    int tried = 0;
    for (const FilterInfo& info : filterCatalogue()) {
        if (!info.pixelLocal)
            continue;
        SCOPED_TRACE(info.displayName.toStdString());
        const FilterItem item{info.displayName, true,
                              settings.value(info.kind, defaultFilterValue(info.kind))};
        imaging::Image exact = photo;
        ApplyFilter(exact, item);
        auto exactReduced = imaging::resize(exact, 80, 60);
        auto reduced = imaging::resize(photo, 80, 60);
        ASSERT_TRUE(exactReduced.ok());
        ASSERT_TRUE(reduced.ok());
        imaging::Image standIn = reduced.value();
        ApplyFilter(standIn, item);
        // A mean difference under 2 means that filtering before and after the reduction agree.
        EXPECT_LT(imaging::test::meanDifference(exactReduced.value(), standIn), 2.0);
        EXPECT_GT(imaging::test::meanDifference(reduced.value(), standIn), 2.0); // it did apply
        ++tried;
    }
    // Nine pixel-local filters must be tried; with six entries in settings, at least three of them
    // use their default value.
    EXPECT_EQ(tried, 9);
}

TEST(FontLists, SizesAndTheArialPosition) {
    // Seventeen sizes: the default position names 10 and the last entry is 96.
    EXPECT_EQ(fontSizeList().size(), 17);
    EXPECT_EQ(fontSizeList().at(kDefaultFontSizePosition), "10");
    EXPECT_EQ(fontSizeList().last(), "96");
    // A stamp's size position names an entry of the list, the last one included.
    EXPECT_EQ(fontSizeList().size(), kFontSizePositionRange.maximum + 1);

    // Only an entry equal to Arial counts, and the last one wins; a longer name containing Arial
    // does not, and a short list without Arial gives 0.
    EXPECT_EQ(arialPosition({"Arial", "Courier", "Arial"}), 2); // the last "Arial"
    EXPECT_EQ(arialPosition({"Courier", "Arial"}), 1);
    EXPECT_EQ(arialPosition({"No", "Arial Match", "Here"}), 0);
    EXPECT_EQ(arialPosition({}), 0);
    // Without an "Arial", the family fontconfig draws for it stands in.
    const QStringList installed = fontNameList();
    // Checked only where no font is called Arial; the position must then name a family containing
    // Sans, Arial or Helvet.
    if (!installed.contains("Arial")) {
        const int position = arialPosition(installed);
        EXPECT_TRUE(installed.at(position).contains("Sans") ||
                    installed.at(position).contains("Arial") ||
                    installed.at(position).contains("Helvet"))
            << installed.at(position);
    }
}

} // namespace
} // namespace vx
