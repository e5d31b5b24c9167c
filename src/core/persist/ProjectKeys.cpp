/*
 * Maps each setting of a project file to a JobSettings member and converts its values both ways,
 * for the writer and the loader alike. Small builders make each table entry with only the member
 * pointer its form uses, so format() and apply() dereference exactly that pointer. The seven
 * section tables are in file order, while the Format keys have a separate load order held as
 * names. parseSwitch and parseInteger share one check for digits with an optional sign. Everything
 * here is constant data, so the returned spans stay valid for the whole run.
 */
#include "core/persist/ProjectKeys.h"

#include "core/batch/SettingsChanges.h"

#include <array>
#include <limits>

namespace vx {

namespace {

using F = ProjectKey::Form;
using S = JobSettings;

// Only `flag` is set; the number and text pointers stay null, which is why a Switch key must never
// be given to a Number or Text path.
constexpr ProjectKey sw(const char* name, bool S::*member) {
    return {name, F::Switch, member, nullptr, nullptr};
}
constexpr ProjectKey tick(const char* name, bool S::*member) {
    return {name, F::Tick, member, nullptr, nullptr};
}
constexpr ProjectKey pos(const char* name, int S::*member) {
    return {name, F::Position, nullptr, member, nullptr};
}
constexpr ProjectKey num(const char* name, int S::*member) {
    return {name, F::Number, nullptr, member, nullptr};
}
constexpr ProjectKey choice(const char* name, int S::*member) {
    return {name, F::Choice, nullptr, member, nullptr};
}
constexpr ProjectKey txt(const char* name, QString S::*member) {
    return {name, F::Text, nullptr, nullptr, member};
}
// A key newer than the first projects, with the value that reproduces their behaviour.
constexpr ProjectKey added(ProjectKey key, const char* whenAbsent) {
    // The key is taken by value, so the table entry gets its whenAbsent without touching any other
    // entry built from the same builder.
    key.whenAbsent = whenAbsent;
    return key;
}

const ProjectKey counterKeys[] = {
    sw("rb1Digit", &S::rb1Digit),      sw("rb2Digit", &S::rb2Digit),
    sw("rb3Digit", &S::rb3Digit),      sw("rbSpecify", &S::rbSpecify),
    txt("txtSpecify", &S::txtSpecify), txt("txtCounterStart", &S::txtCounterStart),
};
// A whenAbsent text is applied like a value read from the file: "False" goes through parseSwitch,
// while Tick defaults such as "0" go through parseInteger and must be 0 or 1.
const ProjectKey dateKeys[] = {
    sw("rbPhotoDate", &S::rbPhotoDate),
    sw("rbCurrentDate", &S::rbCurrentDate),
    pos("cboFormat", &S::cboFormat),
    added(sw("rbTakenDate", &S::rbTakenDate), "False"),
};
const ProjectKey timeKeys[] = {
    sw("rbPhotoTime", &S::rbPhotoTime),
    sw("rbCurrentTime", &S::rbCurrentTime),
    added(sw("rbTakenTime", &S::rbTakenTime), "False"),
};
const ProjectKey renameKeys[] = {
    pos("cboRename", &S::cboRename),
    txt("txtCustomName", &S::txtCustomName),
    tick("chkCases", &S::chkCases),
    pos("cboCases", &S::cboCases),
};
const ProjectKey resizeKeys[] = {
    pos("cboResize", &S::cboResize),
    sw("rbPixel", &S::rbPixel),
    sw("rbPercent", &S::rbPercent),
    txt("txtCustomWidth", &S::txtCustomWidth),
    txt("txtCustomHeight", &S::txtCustomHeight),
    tick("chkAspectRatio", &S::chkAspectRatio),
    txt("txtDPI", &S::txtDPI),
};
// cboMetadata is the only Choice key here; format() writes it as an empty value while no choice is
// made, and apply() reads empty back as -1.
const ProjectKey outputKeys[] = {
    tick("chkOutputSourceFolder", &S::chkOutputSourceFolder),
    txt("txtOutputFolder", &S::txtOutputFolder),
    tick("chkOpenFolder", &S::chkOpenFolder),
    tick("chkOverwrite", &S::chkOverwrite),
    tick("chkAttributes", &S::chkAttributes),
    tick("chkNotify", &S::chkNotify),
    added(tick("chkKeepFolders", &S::chkKeepFolders), "0"),
    choice("cboMetadata", &S::cboMetadata),
};
// File order only; the loader takes these keys in formatOrder's order instead (cboEXRCompression,
// for one, comes right after lblTIFFQualityRate there).
const ProjectKey formatKeys[] = {
    pos("cboPhotoFormat", &S::cboPhotoFormat),
    pos("cboTIFFCompression", &S::cboTIFFCompression),
    num("sldTIFFQuality", &S::sldTIFFQuality),
    pos("cboTIFFColorDepth", &S::cboTIFFColorDepth),
    tick("chkTIFFSingle", &S::chkTIFFSingle),
    txt("lblTIFFQualityRate", &S::lblTIFFQualityRate),
    sw("rbGIFNoInterlace", &S::rbGIFNoInterlace),
    sw("rbGIFInterlace", &S::rbGIFInterlace),
    tick("chkGIFSingle", &S::chkGIFSingle),
    num("sldJPGQuality", &S::sldJPGQuality),
    txt("lblJPGValue", &S::lblJPGValue),
    sw("rbJPG8bpp", &S::rbJPG8bpp),
    sw("rbJPG24bpp", &S::rbJPG24bpp),
    num("sldJPEG2000CompressRate", &S::sldJPEG2000CompressRate),
    txt("lblJPEG2000Rate", &S::lblJPEG2000Rate),
    pos("cboEXRCompression", &S::cboEXRCompression),
    pos("cboGIFFrameInterval", &S::cboGIFFrameInterval),
    sw("rbPNG24", &S::rbPNG24),
    sw("rbPNG32", &S::rbPNG32),
    num("sldPDFQuality", &S::sldPDFQuality),
    txt("lblPDFQualityValue", &S::lblPDFQualityValue),
    tick("chkPDFSingle", &S::chkPDFSingle),
    // The web formats' options: a project from before them gets their defaults.
    added(num("sldWebPQuality", &S::sldWebPQuality), "80"),
    added(tick("chkWebPLossless", &S::chkWebPLossless), "0"),
    added(num("sldAvifQuality", &S::sldAvifQuality), "60"),
    added(num("sldAvifSpeed", &S::sldAvifSpeed), "5"),
    added(num("sldHeicQuality", &S::sldHeicQuality), "50"),
    added(num("sldHeicSpeed", &S::sldHeicSpeed), "5"),
    added(num("sldJxlQuality", &S::sldJxlQuality), "90"),
    added(tick("chkJxlLossless", &S::chkJxlLossless), "0"),
    added(num("sldJxlEffort", &S::sldJxlEffort), "7"),
};

// AddPhoto and Filters are absent because they are numbered lists, not fixed keys.
const ProjectSection sections[] = {
    {"frmCounter", counterKeys}, {"frmDate", dateKeys},  {"frmTime", timeKeys},
    {"Rename", renameKeys},      {"Resize", resizeKeys}, {"Output", outputKeys},
    {"Format", formatKeys},
};

// These are the same 31 names as formatKeys, only reordered; a name spelt differently here would
// no longer match its key.
const char* const formatOrder[] = {
    "cboPhotoFormat",    "cboTIFFCompression",  "sldTIFFQuality",
    "cboTIFFColorDepth", "chkTIFFSingle",       "lblTIFFQualityRate",
    "cboEXRCompression", "rbGIFNoInterlace",    "rbGIFInterlace",
    "chkGIFSingle",      "sldJPGQuality",       "lblJPGValue",
    "rbJPG8bpp",         "rbJPG24bpp",          "sldJPEG2000CompressRate",
    "lblJPEG2000Rate",   "sldPDFQuality",       "lblPDFQualityValue",
    "chkPDFSingle",      "cboGIFFrameInterval", "rbPNG24",
    "rbPNG32",           "sldWebPQuality",      "chkWebPLossless",
    "sldAvifQuality",    "sldAvifSpeed",        "sldHeicQuality",
    "sldHeicSpeed",      "sldJxlQuality",       "chkJxlLossless",
    "sldJxlEffort",
};

// An optional sign, then one or more digits and nothing else: "+7" and "-0" pass, while "", "-"
// and " 7" fail. Overflow is not checked here.
bool isDecimalInteger(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

} // namespace

// The digit check comes first; toInt then catches overflow, so "99999999999" passes the check but
// fails here with nullopt.
std::optional<int> parseInteger(const QString& text) {
    if (!isDecimalInteger(text))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Examples: "TRUE" gives true, "007" gives true, "000" and "-0" give false, and "yes" gives
// nothing. Because digits are only scanned and never converted, a number of any length cannot
// overflow.
std::optional<bool> parseSwitch(const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (!isDecimalInteger(text))
        return std::nullopt;
    for (const QChar c : text) {
        if (c >= u'1' && c <= u'9')
            return true; // any number but 0, however long
    }
    return false;
}

// Switch and Tick both hold a bool, but they are written differently ("True"/"False" versus
// "1"/"0"), and each apply path accepts only what parses back.
QString ProjectKey::format(const JobSettings& s) const {
    switch (form) {
    case Form::Switch:
        return s.*flag ? QStringLiteral("True") : QStringLiteral("False");
    case Form::Tick:
        return s.*flag ? QStringLiteral("1") : QStringLiteral("0");
    case Form::Position:
    case Form::Number:
        return QString::number(s.*number);
    case Form::Choice:
        // -1 (no choice) is written as an empty value, which apply() reads back as -1, so the
        // round trip keeps "no choice".
        return s.*number < 0 ? QString() : QString::number(s.*number);
    case Form::Text:
        return s.*text;
    }
    return {};
}

// Every value is checked before it reaches a change handler, so a refused value leaves the
// settings untouched.
std::optional<bool> ProjectKey::apply(JobSettings& s, const QString& value) const {
    switch (form) {
    case Form::Switch: {
        const std::optional<bool> on = parseSwitch(value);
        if (!on)
            return std::nullopt;
        return setRadioButton(s, flag, *on);
    }
    case Form::Tick: {
        const std::optional<int> v = parseInteger(value);
        // Only 0 and 1 are accepted, so "2" is refused even though parseSwitch would take it as
        // true.
        if (!v || (*v != 0 && *v != 1))
            return std::nullopt;
        return setCheckBox(s, flag, *v == 1);
    }
    case Form::Position: {
        // Every list of the job always has a choice, so "nothing selected" (-1) is refused
        // along with positions the list does not have.
        const std::optional<int> v = parseInteger(value);
        // For a list of 3 entries, 0 to 2 are accepted; "3" and "-1" are refused.
        if (!v || *v < 0 || *v >= listSizeOf(number))
            return std::nullopt;
        return setListPosition(s, number, *v);
    }
    case Form::Number: {
        const std::optional<int> v = parseInteger(value);
        if (!v)
            return std::nullopt;
        // Any int is passed on; keeping it within the slider's range is left to setSlider.
        return setSlider(s, number, *v);
    }
    case Form::Choice: {
        // Empty (or absent): no choice made, as in projects from before the list.
        if (value.isEmpty()) {
            // The job counts as modified only if a choice was actually held, so an already empty
            // choice reports no change.
            const bool changed = s.*number >= 0;
            s.*number = -1;
            return changed;
        }
        const std::optional<int> v = parseInteger(value);
        if (!v || *v < 0 || *v >= listSizeOf(number))
            return std::nullopt;
        return setListPosition(s, number, *v);
    }
    case Form::Text:
        // Text is applied exactly as read, an empty value included; it is never refused.
        return setText(s, text, value);
    }
    return std::nullopt;
}

std::span<const ProjectSection> projectSettingsSections() {
    return sections;
}

std::span<const char* const> formatLoadOrder() {
    return formatOrder;
}

} // namespace vx
