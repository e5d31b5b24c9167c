#include "core/batch/SettingsChanges.h"

#include "core/common/Numbers.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace vx {

namespace {

using Flag = bool JobSettings::*;
using Position = int JobSettings::*;
using Text = QString JobSettings::*;

// The radio groups: selecting one member clears the others.
const std::array<std::initializer_list<Flag>, 7> radioGroups = {{
    {&JobSettings::rb1Digit, &JobSettings::rb2Digit, &JobSettings::rb3Digit,
     &JobSettings::rbSpecify},
    {&JobSettings::rbPhotoDate, &JobSettings::rbCurrentDate, &JobSettings::rbTakenDate},
    {&JobSettings::rbPhotoTime, &JobSettings::rbCurrentTime, &JobSettings::rbTakenTime},
    {&JobSettings::rbPixel, &JobSettings::rbPercent},
    {&JobSettings::rbGIFNoInterlace, &JobSettings::rbGIFInterlace},
    {&JobSettings::rbJPG8bpp, &JobSettings::rbJPG24bpp},
    {&JobSettings::rbPNG24, &JobSettings::rbPNG32},
}};

struct SliderInfo {
    Position slider;
    Text label;
    SliderRange range;
};
// The web formats' sliders have no stored value label (nullptr): their windows show the value.
const std::array<SliderInfo, 11> sliders = {{
    {&JobSettings::sldJPGQuality, &JobSettings::lblJPGValue, {1, 100}},
    {&JobSettings::sldJPEG2000CompressRate, &JobSettings::lblJPEG2000Rate, {1, 512}},
    {&JobSettings::sldTIFFQuality, &JobSettings::lblTIFFQualityRate, {1, 100}},
    {&JobSettings::sldPDFQuality, &JobSettings::lblPDFQualityValue, {1, 100}},
    {&JobSettings::sldWebPQuality, nullptr, {1, 100}},
    {&JobSettings::sldAvifQuality, nullptr, {1, 100}},
    {&JobSettings::sldAvifSpeed, nullptr, {1, 9}},
    {&JobSettings::sldHeicQuality, nullptr, {1, 100}},
    {&JobSettings::sldHeicSpeed, nullptr, {1, 9}},
    {&JobSettings::sldJxlQuality, nullptr, {1, 100}},
    {&JobSettings::sldJxlEffort, nullptr, {3, 9}},
}};

bool inPercentMode(const JobSettings& s) {
    return s.rbPercent;
}

int sizeLimit(const JobSettings& s) {
    return inPercentMode(s) ? maxPercentSize : maxPixelSize;
}

// The clamping rule of the width, height and resolution boxes.
QString clampBoxText(const QString& text, int max) {
    if (wholeNumberPart(text) > max)
        return QString::number(max);
    if (text == QLatin1String("0"))
        return QStringLiteral("1");
    return text;
}

bool setSizeBox(JobSettings& s, Text box, const QString& text) {
    if (s.*box == text)
        return false;
    s.*box = text;
    if (text.isEmpty())
        return false; // an emptied box waits for its focus to leave
    s.*box = clampBoxText(text, sizeLimit(s));
    return true;
}

bool stepSizeBox(JobSettings& s, Text box, int delta) {
    const QString& text = s.*box;
    if (delta > 0 && text == QString::number(sizeLimit(s)))
        return false;
    if (delta < 0 && text == QLatin1String("1"))
        return false;
    setSizeBox(s, box, QString::number(wholeNumberPart(text) + delta));
    return true;
}

Text rememberedFor(const JobSettings& s, Text box) {
    const bool width = box == &JobSettings::txtCustomWidth;
    if (inPercentMode(s))
        return width ? &JobSettings::strPercentWidth : &JobSettings::strPercentHeight;
    return width ? &JobSettings::strPixelWidth : &JobSettings::strPixelHeight;
}

bool isSizeBox(Text box) {
    return box == &JobSettings::txtCustomWidth || box == &JobSettings::txtCustomHeight;
}

struct ListInfo {
    Position list;
    int size;
};
const std::array<ListInfo, 10> lists = {{
    {&JobSettings::cboPhotoFormat, listSize::cboPhotoFormat},
    {&JobSettings::cboTIFFCompression, listSize::cboTIFFCompression},
    {&JobSettings::cboTIFFColorDepth, listSize::cboTIFFColorDepth},
    {&JobSettings::cboEXRCompression, listSize::cboEXRCompression},
    {&JobSettings::cboGIFFrameInterval, listSize::cboGIFFrameInterval},
    {&JobSettings::cboRename, listSize::cboRename},
    {&JobSettings::cboCases, listSize::cboCases},
    {&JobSettings::cboResize, listSize::cboResize},
    {&JobSettings::cboFormat, listSize::cboFormat},
    {&JobSettings::cboMetadata, listSize::cboMetadata},
}};

template <typename Row, size_t N, typename Text>
QStringList entriesOf(const Row (&rows)[N], Text text) {
    QStringList entries;
    for (const Row& row : rows)
        entries << QString::fromLatin1(text(row));
    return entries;
}

const char* itself(const char* entry) {
    return entry;
}

} // namespace

int listSizeOf(Position list) {
    for (const ListInfo& info : lists) {
        if (info.list == list)
            return info.size;
    }
    return 0;
}

QStringList listEntriesOf(Position list) {
    if (list == &JobSettings::cboPhotoFormat) {
        QStringList entries;
        for (int i = 0; i < outputFormatCount; ++i)
            entries << outputFormatEntry(i);
        return entries;
    }
    if (list == &JobSettings::cboTIFFCompression)
        return entriesOf(tiffCompressionList, itself);
    if (list == &JobSettings::cboTIFFColorDepth)
        return entriesOf(tiffColorDepthList, itself);
    if (list == &JobSettings::cboEXRCompression)
        return entriesOf(exrCompressionList, itself);
    if (list == &JobSettings::cboGIFFrameInterval)
        return gifFrameIntervalEntries();
    if (list == &JobSettings::cboRename)
        return entriesOf(renameList, itself);
    if (list == &JobSettings::cboCases)
        return entriesOf(casesList, itself);
    if (list == &JobSettings::cboResize)
        return entriesOf(resizePresets, [](const ResizePreset& p) { return p.entry; });
    if (list == &JobSettings::cboFormat)
        return entriesOf(dateFormatList, itself);
    if (list == &JobSettings::cboMetadata)
        return entriesOf(metadataList, itself);
    return {};
}

bool isForbiddenNameCharacter(QChar c) {
    for (const char16_t f : forbiddenNameCharacters) {
        if (f != 0 && c == QChar(f))
            return true;
    }
    return false;
}

QString withoutForbiddenNameCharacters(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (!isForbiddenNameCharacter(c))
            clean += c;
    }
    return clean;
}

SliderRange sliderRangeOf(Position slider) {
    for (const SliderInfo& info : sliders) {
        if (info.slider == slider)
            return info.range;
    }
    return {};
}

PresetSize resizePresetSize(int position) {
    if (position < 0 || position >= listSize::cboResize)
        return {};
    return {resizePresets[position].width, resizePresets[position].height};
}

bool setCheckBox(JobSettings& s, Flag box, bool checked) {
    if (s.*box == checked)
        return false;
    s.*box = checked;
    return true;
}

bool setRadioButton(JobSettings& s, Flag button, bool selected) {
    if (s.*button == selected)
        return false;
    if (!selected) {
        // Only a stored file clears a radio button; no selection handling runs.
        s.*button = false;
        return false;
    }
    if (button == &JobSettings::rbPixel)
        return selectRbPixel(s);
    if (button == &JobSettings::rbPercent)
        return selectRbPercent(s);
    for (const auto& group : radioGroups) {
        bool inGroup = false;
        for (const Flag member : group)
            inGroup = inGroup || member == button;
        if (!inGroup)
            continue;
        for (const Flag member : group)
            s.*member = member == button;
    }
    s.*button = true;
    return true;
}

bool setListPosition(JobSettings& s, Position list, int position) {
    if (position < 0 || position >= listSizeOf(list) || s.*list == position)
        return false;
    if (list == &JobSettings::cboRename)
        return setCboRename(s, position);
    if (list == &JobSettings::cboResize)
        return setCboResize(s, position);
    s.*list = position;
    return true;
}

bool setSlider(JobSettings& s, Position slider, int value) {
    for (const SliderInfo& info : sliders) {
        if (info.slider != slider)
            continue;
        value = std::clamp(value, info.range.min, info.range.max);
        if (s.*slider == value)
            return false;
        s.*slider = value;
        if (info.label)
            s.*(info.label) = QString::number(value);
        return true;
    }
    return false;
}

bool setText(JobSettings& s, Text box, const QString& text) {
    if (box == &JobSettings::txtCustomWidth)
        return setTxtCustomWidth(s, text);
    if (box == &JobSettings::txtCustomHeight)
        return setTxtCustomHeight(s, text);
    if (box == &JobSettings::txtDPI)
        return setTxtDPI(s, text);
    if (box == &JobSettings::txtSpecify)
        return setTxtSpecify(s, text);
    if (box == &JobSettings::txtCounterStart)
        return setTxtCounterStart(s, text);
    if (box == &JobSettings::txtCustomName) {
        // Pasted or stored text obeys the same rule as typing.
        const QString clean = withoutForbiddenNameCharacters(text);
        if (s.txtCustomName == clean)
            return false;
        s.txtCustomName = clean;
        return true;
    }
    if (s.*box == text)
        return false;
    s.*box = text;
    // The template marks the job modified; the output folder box and the value labels have
    // no change handling of their own (Browse and the sliders mark it).
    return box == &JobSettings::txtCustomName;
}

bool setCboRename(JobSettings& s, int position) {
    if (position < 0 || position >= listSize::cboRename || s.cboRename == position)
        return false;
    s.cboRename = position;
    if (position == 0) {
        s.chkCases = false;
        s.cboCases = 0;
        s.txtCustomName = QStringLiteral("[OriginalName]");
    }
    return true;
}

bool setCboResize(JobSettings& s, int position) {
    if (position < 0 || position >= listSize::cboResize || s.cboResize == position)
        return false;
    s.cboResize = position;
    if (position >= 2) {
        const PresetSize size = resizePresetSize(position);
        selectRbPixel(s);
        setTxtCustomWidth(s, QString::number(size.width));
        setTxtCustomHeight(s, QString::number(size.height));
        s.strPixelWidth = QString::number(size.width);
        s.strPixelHeight = QString::number(size.height);
    }
    return true;
}

bool selectRbPixel(JobSettings& s) {
    s.rbPixel = true;
    s.rbPercent = false;
    setTxtCustomWidth(s, s.strPixelWidth);
    setTxtCustomHeight(s, s.strPixelHeight);
    return true;
}

bool selectRbPercent(JobSettings& s) {
    s.rbPixel = false;
    s.rbPercent = true;
    setTxtCustomWidth(s, s.strPercentWidth);
    setTxtCustomHeight(s, s.strPercentHeight);
    return true;
}

bool setTxtCustomWidth(JobSettings& s, const QString& text) {
    return setSizeBox(s, &JobSettings::txtCustomWidth, text);
}

bool setTxtCustomHeight(JobSettings& s, const QString& text) {
    return setSizeBox(s, &JobSettings::txtCustomHeight, text);
}

bool setTxtDPI(JobSettings& s, const QString& text) {
    if (s.txtDPI == text)
        return false;
    s.txtDPI = clampBoxText(text, maxDPI);
    return true;
}

bool setTxtSpecify(JobSettings& s, const QString& text) {
    if (s.txtSpecify == text)
        return false;
    s.txtSpecify = text;
    if (!text.isEmpty()) {
        const qint64 digits = wholeNumberPart(text);
        if (digits > maxSpecifyDigits)
            s.txtSpecify = QString::number(maxSpecifyDigits);
        else if (digits < minSpecifyDigits)
            s.txtSpecify = QString::number(minSpecifyDigits);
    }
    return true;
}

bool setTxtCounterStart(JobSettings& s, const QString& text) {
    if (s.txtCounterStart == text)
        return false;
    s.txtCounterStart = text;
    return !text.isEmpty();
}

bool stepTxtCustomWidth(JobSettings& s, int delta) {
    return stepSizeBox(s, &JobSettings::txtCustomWidth, delta);
}

bool stepTxtCustomHeight(JobSettings& s, int delta) {
    return stepSizeBox(s, &JobSettings::txtCustomHeight, delta);
}

bool stepTxtDPI(JobSettings& s, int delta) {
    if (delta > 0 && s.txtDPI == QString::number(maxDPI))
        return false;
    if (delta < 0 && s.txtDPI == QLatin1String("1"))
        return false;
    setTxtDPI(s, QString::number(wholeNumberPart(s.txtDPI) + delta));
    return true;
}

bool stepTxtSpecify(JobSettings& s, int delta) {
    if (delta > 0 && s.txtSpecify == QString::number(maxSpecifyDigits))
        return false;
    if (delta < 0 && s.txtSpecify == QString::number(minSpecifyDigits))
        return false;
    setTxtSpecify(s, QString::number(wholeNumberPart(s.txtSpecify) + delta));
    return true;
}

bool stepTxtCounterStart(JobSettings& s, int delta) {
    const QString top = QString::number(maxCounterStart);
    if (delta > 0 && s.txtCounterStart == top)
        setTxtCounterStart(s, QStringLiteral("0"));
    else if (delta < 0 && s.txtCounterStart == QLatin1String("0"))
        setTxtCounterStart(s, top);
    else
        setTxtCounterStart(s, QString::number(wholeNumberPart(s.txtCounterStart) + delta));
    return true;
}

void rememberCustomSize(JobSettings& s, Text size) {
    if (isSizeBox(size))
        s.*rememberedFor(s, size) = s.*size;
}

void restoreCustomSize(JobSettings& s, Text size) {
    if (isSizeBox(size) && (s.*size).isEmpty())
        setSizeBox(s, size, s.*rememberedFor(s, size));
}

void rememberDPI(JobSettings& s) {
    s.strDPIValue = s.txtDPI;
}

void restoreDPI(JobSettings& s) {
    if (s.txtDPI.isEmpty())
        setTxtDPI(s, s.strDPIValue);
}

bool useCurrentDate(JobSettings& s) {
    const bool date = setRadioButton(s, &JobSettings::rbCurrentDate, true);
    const bool format = setListPosition(s, &JobSettings::cboFormat, 1);
    return date || format;
}

bool useCurrentTime(JobSettings& s) {
    return setRadioButton(s, &JobSettings::rbCurrentTime, true);
}

} // namespace vx
