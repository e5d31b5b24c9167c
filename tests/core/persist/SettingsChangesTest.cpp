/*
 * Exercises the setters that apply a user's edits to a fresh JobSettings. Text boxes are clamped
 * to the range of the current pixel or percent mode, and presets and mode switches fill the size
 * boxes. Rename choices reset related options, and radio buttons are exclusive within their group.
 * Counters wrap or stop at their limits, each mode remembers its own sizes, and sliders clamp
 * while their labels follow. Each setter returns whether the settings really changed, and the
 * tests check that result alongside the stored values.
 */
#include "core/batch/SettingsChanges.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

// Every test, and every box case, starts from new project settings, so no edit carries over from
// one case to the next.
JobSettings fresh() {
    return JobSettings::newProject("/out");
}

// percent switches to percent mode before typing, typed is the entered text, shown is the text
// expected in both the width and height boxes, and modified is the expected result of the width
// setter.
struct BoxCase {
    bool percent;
    const char* typed;
    const char* shown;
    bool modified;
};

// Worked cases: in pixel mode 12000 becomes 9000, and in percent mode 250 becomes 100. Zero
// becomes 1 in either mode. "00" and "12ab" are kept as typed, and an empty box stays empty and
// reports no change.
TEST(SettingsChanges, WidthBoxClampsByMode) {
    const BoxCase cases[] = {
        {false, "12000", "9000", true}, {false, "9000", "9000", true},
        {false, "0", "1", true},        {false, "00", "00", true},
        {false, "", "", false},         {true, "250", "100", true},
        {true, "99", "99", true},       {true, "0", "1", true},
        {false, "12ab", "12ab", true},
    };
    for (const BoxCase& c : cases) {
        JobSettings s = fresh();
        if (c.percent)
            selectRbPercent(s);
        EXPECT_EQ(setTxtCustomWidth(s, c.typed), c.modified) << c.typed;
        EXPECT_EQ(s.txtCustomWidth, c.shown) << c.typed;
        // The height box gets the same text and must clamp the same way. Its return value is not
        // checked.
        setTxtCustomHeight(s, c.typed);
        EXPECT_EQ(s.txtCustomHeight, c.shown) << c.typed;
    }
    JobSettings s = fresh();
    EXPECT_FALSE(setTxtCustomWidth(s, s.txtCustomWidth)); // only real changes count
    // DPI is held between 1 and 9999.
    setTxtDPI(s, "10000");
    EXPECT_EQ(s.txtDPI, "9999");
    setTxtDPI(s, "0");
    EXPECT_EQ(s.txtDPI, "1");
}

TEST(SettingsChanges, PresetsAndModeSwitch) {
    JobSettings s = fresh();
    // Preset 6 forces pixel mode and fills 100 by 75. Switching to percent shows 100 and 100, and
    // switching back restores 100 by 75, so each mode keeps its own pair.
    EXPECT_TRUE(setCboResize(s, 6)); // "100 x 75 (avatar)"
    EXPECT_TRUE(s.rbPixel);
    EXPECT_EQ(s.txtCustomWidth, "100");
    EXPECT_EQ(s.txtCustomHeight, "75");
    selectRbPercent(s);
    EXPECT_EQ(s.txtCustomWidth, "100");
    EXPECT_EQ(s.txtCustomHeight, "100");
    selectRbPixel(s);
    EXPECT_EQ(s.txtCustomWidth, "100");
    EXPECT_EQ(s.txtCustomHeight, "75");
    // Moving to Custom Size counts as a change but leaves the sizes alone. Choosing it again, or
    // asking for position 14, reports no change.
    EXPECT_TRUE(setCboResize(s, 1)); // Custom Size changes no value
    EXPECT_EQ(s.txtCustomHeight, "75");
    EXPECT_FALSE(setCboResize(s, 1));
    EXPECT_FALSE(setListPosition(s, &JobSettings::cboResize, 14));
}

TEST(SettingsChanges, OriginalNameResetsTemplateAndCases) {
    JobSettings s = fresh();
    setCboRename(s, 1);
    setText(s, &JobSettings::txtCustomName, "Holiday");
    setCheckBox(s, &JobSettings::chkCases, true);
    setListPosition(s, &JobSettings::cboCases, 1);
    EXPECT_EQ(s.txtCustomName, "Holiday");
    // Going back to the original name restores the template text and clears both case options.
    EXPECT_TRUE(setCboRename(s, 0));
    EXPECT_EQ(s.txtCustomName, "[OriginalName]");
    EXPECT_FALSE(s.chkCases);
    EXPECT_EQ(s.cboCases, 0);
}

TEST(SettingsChanges, RadioGroups) {
    JobSettings s = fresh();
    // Choosing a button clears the rest of its group, and choosing it again reports no change.
    EXPECT_TRUE(setRadioButton(s, &JobSettings::rbSpecify, true));
    EXPECT_TRUE(s.rbSpecify && !s.rb1Digit && !s.rb2Digit && !s.rb3Digit);
    EXPECT_FALSE(setRadioButton(s, &JobSettings::rbSpecify, true));
    // Clearing a button leaves the group without a choice and runs no handling.
    EXPECT_FALSE(setRadioButton(s, &JobSettings::rbSpecify, false));
    EXPECT_TRUE(!s.rb1Digit && !s.rb2Digit && !s.rb3Digit && !s.rbSpecify);
    setRadioButton(s, &JobSettings::rbPNG32, true);
    EXPECT_TRUE(s.rbPNG32 && !s.rbPNG24);
    EXPECT_TRUE(s.rbCurrentDate); // other groups untouched
}

TEST(SettingsChanges, CounterBoxes) {
    JobSettings s = fresh();
    // The digit count is held between 1 and 10, stepping below 1 reports no change, and an empty
    // box is accepted as a change.
    setTxtSpecify(s, "15");
    EXPECT_EQ(s.txtSpecify, "10");
    setTxtSpecify(s, "0");
    EXPECT_EQ(s.txtSpecify, "1");
    EXPECT_FALSE(stepTxtSpecify(s, -1));
    EXPECT_TRUE(setTxtSpecify(s, ""));
    EXPECT_EQ(s.txtSpecify, "");

    // The counter start wraps at both ends: 999999 plus one gives 0, and 0 minus one gives 999999.
    setTxtCounterStart(s, "999999");
    stepTxtCounterStart(s, +1);
    EXPECT_EQ(s.txtCounterStart, "0");
    stepTxtCounterStart(s, -1);
    EXPECT_EQ(s.txtCounterStart, "999999");
    EXPECT_FALSE(setTxtCounterStart(s, "")); // an empty start value does not mark modified
}

TEST(SettingsChanges, SpinButtonsStopAtTheLimits) {
    JobSettings s = fresh();
    // Spin steps stop at 9000 and 1 in pixels, at 100 in percent, and at 9999 for DPI, reporting
    // no change there.
    setTxtCustomWidth(s, "9000");
    EXPECT_FALSE(stepTxtCustomWidth(s, +1));
    EXPECT_TRUE(stepTxtCustomWidth(s, -1));
    EXPECT_EQ(s.txtCustomWidth, "8999");
    setTxtCustomHeight(s, "1");
    EXPECT_FALSE(stepTxtCustomHeight(s, -1));
    selectRbPercent(s);
    setTxtCustomWidth(s, "100");
    EXPECT_FALSE(stepTxtCustomWidth(s, +1));
    setTxtDPI(s, "9999");
    EXPECT_FALSE(stepTxtDPI(s, +1));
}

TEST(SettingsChanges, RememberedSizesPerMode) {
    JobSettings s = fresh();
    // Remembering stores the box into the current mode's slot, and restoring fills only an empty
    // box.
    setTxtCustomHeight(s, "300");
    rememberCustomSize(s, &JobSettings::txtCustomHeight);
    EXPECT_EQ(s.strPixelHeight, "300");
    restoreCustomSize(s, &JobSettings::txtCustomHeight);
    EXPECT_EQ(s.txtCustomHeight, "300"); // a size with a text is left alone
    setTxtCustomHeight(s, "");
    restoreCustomSize(s, &JobSettings::txtCustomHeight);
    EXPECT_EQ(s.txtCustomHeight, "300");

    selectRbPercent(s);
    rememberCustomSize(s, &JobSettings::txtCustomHeight);
    EXPECT_EQ(s.strPixelHeight, "300"); // remembered in Percents: the pixel value stays
    EXPECT_EQ(s.strPercentHeight, "100");

    // Only the width and height have remembered sizes.
    rememberCustomSize(s, &JobSettings::txtDPI);
    EXPECT_EQ(s.strPercentHeight, "100");
    EXPECT_EQ(s.strPercentWidth, "100");

    // DPI has its own remember and restore pair, which works the same way.
    setTxtDPI(s, "300");
    rememberDPI(s);
    setTxtDPI(s, "");
    restoreDPI(s);
    EXPECT_EQ(s.txtDPI, "300");
}

TEST(SettingsChanges, SlidersClampAndLabelFollows) {
    JobSettings s = fresh();
    // Out-of-range slider values clamp to 512 and 1, and each label shows the clamped number. A
    // value that clamps to the current one reports no change.
    EXPECT_TRUE(setSlider(s, &JobSettings::sldJPEG2000CompressRate, 600));
    EXPECT_EQ(s.sldJPEG2000CompressRate, 512);
    EXPECT_EQ(s.lblJPEG2000Rate, "512");
    EXPECT_TRUE(setSlider(s, &JobSettings::sldPDFQuality, 0));
    EXPECT_EQ(s.sldPDFQuality, 1);
    EXPECT_EQ(s.lblPDFQualityValue, "1");
    EXPECT_FALSE(setSlider(s, &JobSettings::sldPDFQuality, -5));
}

} // namespace
