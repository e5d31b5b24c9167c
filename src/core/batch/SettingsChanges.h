#pragma once

#include "core/batch/JobSettings.h"
#include "core/batch/OutputFormats.h"
#include "core/batch/OutputMetadata.h"

#include <QString>
#include <QStringList>
#include <iterator>

namespace vx {

// The change handling of the settings controls, as functions on JobSettings. The windows call
// them when the user changes a control; the project loader and New call them to apply values.
// What each control enables or disables follows from the values and is the windows' business.
//
// Every function returns true when the change marks the job as modified (the caller then sets
// Job::ProjectModified). Controls report only real changes: a function given the value the
// setting already has does nothing and returns false — except selectRbPixel/selectRbPercent,
// which always run the mode switch.

// The entries of the lists whose rules live here, in list order.
inline constexpr const char* renameList[] = {"Original Name", "Custom Name"};
inline constexpr const char* casesList[] = {"lowercases", "UPPERCASES"};
// The date format list of the [Date] token ("dd.mm.yy" and "mm.dd.yy" still give four-digit
// years).
inline constexpr const char* dateFormatList[] = {"dd-mm-yyyy", "mm-dd-yyyy", "dd.mm.yy",
                                                 "mm.dd.yy"};

// The resize presets in list order: positions 2 to 13 carry a size in pixels.
struct ResizePreset {
    const char* entry;
    int width = 0;
    int height = 0;
};
inline constexpr ResizePreset resizePresets[] = {
    {"Original Size", 0, 0},
    {"Custom Size", 0, 0},
    {"Photo 4 x 6 inch (10 x 15 cm)", 1800, 1200},
    {"Photo 5 x 7 inch (13 x 18 cm)", 2100, 1500},
    {"Photo 6 x 8 inch (15 x 20 cm)", 2400, 1800},
    {"Photo  8 x 10 inch (20 x 25 cm)", 3000, 2400},
    {"100 x 75 (avatar)", 100, 75},
    {"150 x 112 (thumbnail)", 150, 112},
    {"320 x 240 (for websites and email)", 320, 240},
    {"640 x 480 (for message boards)", 640, 480},
    {"800 x 600 (15-inch monitor)", 800, 600},
    {"1024 x 768 (17-inch monitor)", 1024, 768},
    {"1280 x 1024 (19-inch monitor)", 1280, 1024},
    {"1600 x 1200 (21-inch monitor)", 1600, 1200},
};

// Number of entries of each list, for validating positions.
namespace listSize {
constexpr int cboPhotoFormat = outputFormatCount;
constexpr int cboTIFFCompression = int(std::size(tiffCompressionList));
constexpr int cboTIFFColorDepth = int(std::size(tiffColorDepthList));
constexpr int cboEXRCompression = int(std::size(exrCompressionList));
constexpr int cboGIFFrameInterval = gifFrameIntervalCount;
constexpr int cboRename = int(std::size(renameList));
constexpr int cboCases = int(std::size(casesList));
constexpr int cboResize = int(std::size(resizePresets));
constexpr int cboFormat = int(std::size(dateFormatList));
constexpr int cboMetadata = metadataListSize;
} // namespace listSize

// The entries of a list as texts (empty for a member that is not a list of fixed entries).
QStringList listEntriesOf(int JobSettings::*list);

// The entries a list can take (0 .. size-1), or 0 when the member is not a list.
int listSizeOf(int JobSettings::*list);

// Slider limits: values outside are clamped.
struct SliderRange {
    int min = 0;
    int max = 0;
};
SliderRange sliderRangeOf(int JobSettings::*slider); // {0,0} when not a slider

// Limits of the number boxes.
constexpr int maxPixelSize = 9000;
constexpr int maxPercentSize = 100;
constexpr int maxDPI = 9999;
constexpr int minSpecifyDigits = 1;
constexpr int maxSpecifyDigits = 10;
constexpr int maxCounterStart = 999999;

// The width and height of a resize preset (positions 2 to 13), {0,0} for the others.
struct PresetSize {
    int width = 0;
    int height = 0;
};
PresetSize resizePresetSize(int position);

// The characters a name template never holds: they would name a folder or are refused by
// file systems. The template box refuses them, and the naming strips them from any template
// that still holds them (pasted, or read from a project file).
inline constexpr char16_t forbiddenNameCharacters[] = u"\\/:?*\"<>|";
bool isForbiddenNameCharacter(QChar c);
QString withoutForbiddenNameCharacters(const QString& text);

// --- Generic setters by member: they dispatch to the control's own rules below. ---

// A check box (chk...).
bool setCheckBox(JobSettings& s, bool JobSettings::*box, bool checked);
// A radio button (rb...). Selecting one clears the others of its group and runs its selection
// handling; clearing one (only a project file does that) leaves the others alone.
bool setRadioButton(JobSettings& s, bool JobSettings::*button, bool selected);
// A list (cbo...). The position must lie within the list (listSizeOf); others are ignored.
bool setListPosition(JobSettings& s, int JobSettings::*list, int position);
// A slider (sld...): clamped to its range; its value label follows.
bool setSlider(JobSettings& s, int JobSettings::*slider, int value);
// An edit box or value label (txt..., lbl...): the box's text rules apply.
bool setText(JobSettings& s, QString JobSettings::*box, const QString& text);

// --- The controls with rules of their own. ---

// Position 0 "Original Name" resets the template to "[OriginalName]", clears chkCases and
// sets cboCases to 0.
bool setCboRename(JobSettings& s, int position);
// Positions 2 to 13 select Pixels (with its mode switch) and put the preset size into the
// boxes and the remembered pixel size. Position 0 and 1 change no other value.
bool setCboResize(JobSettings& s, int position);
// The mode switch: select the mode and copy its remembered width and height into the boxes.
bool selectRbPixel(JobSettings& s);
bool selectRbPercent(JobSettings& s);
// Width and height boxes: an empty text is left alone (not modified); above the mode's
// limit becomes the limit; exactly "0" becomes "1".
bool setTxtCustomWidth(JobSettings& s, const QString& text);
bool setTxtCustomHeight(JobSettings& s, const QString& text);
// Resolution: above 9999 becomes "9999"; exactly "0" becomes "1".
bool setTxtDPI(JobSettings& s, const QString& text);
// Counter digits: a non-empty text above 10 becomes "10", below 1 becomes "1".
bool setTxtSpecify(JobSettings& s, const QString& text);
// Counter start: taken as it is; only a non-empty text marks the job modified.
bool setTxtCounterStart(JobSettings& s, const QString& text);

// --- Steps up and down of the number settings. ---

// Up and down buttons of width/height: nothing at the mode's limit (up) or at "1" (down).
bool stepTxtCustomWidth(JobSettings& s, int delta);
bool stepTxtCustomHeight(JobSettings& s, int delta);
bool stepTxtDPI(JobSettings& s, int delta);          // stops at 9999 and 1
bool stepTxtSpecify(JobSettings& s, int delta);      // stops at 10 and 1
bool stepTxtCounterStart(JobSettings& s, int delta); // wraps: 999999 + 1 = 0, 0 - 1 = 999999

// --- The remembered sizes and resolution: what an emptied value gets back. ---

// The current mode's remembered width or height (strPixelWidth, strPixelHeight,
// strPercentWidth or strPercentHeight) takes the text of txtCustomWidth or txtCustomHeight.
void rememberCustomSize(JobSettings& s, QString JobSettings::*size);
// An empty txtCustomWidth or txtCustomHeight takes the current mode's remembered value back, by
// the size's own rule; a size with a text is left alone.
void restoreCustomSize(JobSettings& s, QString JobSettings::*size);
// strDPIValue takes the text of txtDPI; an empty txtDPI takes strDPIValue back.
void rememberDPI(JobSettings& s);
void restoreDPI(JobSettings& s);

// --- The date and time the naming uses. ---

// The [Date] token goes back to the current date in "mm-dd-yyyy"; the [Time] token to the
// current time. Each returns true when a value changed.
bool useCurrentDate(JobSettings& s);
bool useCurrentTime(JobSettings& s);

} // namespace vx
