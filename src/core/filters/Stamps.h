#pragma once

#include "core/common/Color.h"
#include "core/filters/FilterValue.h"
#include "platform/imaging/EffectRange.h"
#include "platform/imaging/Image.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPoint>
#include <QString>
#include <functional>

namespace vx {

// The stamps' category: the plan tells in it why it skips a stamp, the drawing why it failed.
Q_DECLARE_LOGGING_CATEGORY(lcStamps)

// The separators the date stamps write in place of "/" (date) and ":" (time).
struct DateSeparators {
    QString date = QStringLiteral("/");
    QString time = QStringLiteral(":");
};
// The system locale's separators (taken from its short date and time formats).
DateSeparators systemDateSeparators();

// The Date stamp's sources: 0 file date and time, 1 file date, 2 current date and time,
// 3 current date; and its formats: 0 "dd/mm/yyyy", 1 "mm/dd/yyyy", 2 "dd.mm.yyyy",
// 3 "mm.dd.yyyy".
inline constexpr imaging::EffectRange kDateSourceRange{0, 3};
inline constexpr imaging::EffectRange kDateFormatRange{0, 3};

// The text of a Date stamp. Empty for a source or format outside its range, and for the file
// sources when the file does not exist. `now` is the clock of sources 2 and 3.
QString BuildDateText(int source, int format, const QString& path, const QDateTime& now,
                      const DateSeparators& separators = systemDateSeparators());
QString BuildDateText(int source, int format, const QString& path);

// 0 regular, 1 bold, 2 italic, 3 both; 0 when either text is not "TRUE"/"FALSE".
int fontStyleCode(const QString& bold, const QString& italic);

// Top-left corner of a w x h box anchored on a W x H image; the right-hand anchors keep
// rightMargin pixels from the right edge. Halves round to even.
QPoint anchoredPosition(Anchor anchor, int imageWidth, int imageHeight, int boxWidth, int boxHeight,
                        int rightMargin);

// Text stamps keep 5 pixels from the right edge; watermark images none.
constexpr int kTextStampRightMargin = 5;

// How a stamp's words are drawn, as the filter plan reads it from the stamp's FilterValue.
struct StampStyle {
    QString fontName;
    int size = 10; // points
    int style = 0; // fontStyleCode
    RgbBytes color;
    bool antiAlias = false;
    Anchor anchor = Anchor::LeftTop;
    friend bool operator==(const StampStyle&, const StampStyle&) = default;
};

// A Watermark Text entry's settings.
struct TextStampSettings {
    QString text;
    StampStyle style;
    friend bool operator==(const TextStampSettings&, const TextStampSettings&) = default;
};

// A Date entry's settings; source and format as BuildDateText takes them (-1 for a number
// outside their range, which stamps an empty text).
struct DateStampSettings {
    int source = 3;
    int format = 1;
    StampStyle style;
    friend bool operator==(const DateStampSettings&, const DateStampSettings&) = default;
};

// Everything a stamp draws, laid out on an image of a given size.
struct TextStampPlan {
    QString text;
    QString fontName;
    int size = 10;
    int style = 0;
    RgbBytes color;
    bool antiAlias = false;
    int boxWidth = 0; // the measured text box, rounded
    int boxHeight = 0;
    QPoint position;
};

TextStampPlan planTextStamp(const TextStampSettings& settings, int imageWidth, int imageHeight);
TextStampPlan planDateStamp(const DateStampSettings& settings, const QString& sourcePhotoPath,
                            const QDateTime& now, int imageWidth, int imageHeight);

// Draw a Watermark Text or Date stamp. Return false when drawing failed (the chain goes on
// either way). A font that is not installed is drawn in fontconfig's substitute and told to
// `warn`.
bool ApplyTextStamp(imaging::Image& image, const TextStampSettings& settings,
                    const std::function<void(const QString&)>& warn = {});
bool ApplyDateStamp(imaging::Image& image, const DateStampSettings& settings,
                    const QString& sourcePhotoPath, const QDateTime& now,
                    const std::function<void(const QString&)>& warn = {});

// The warning of a stamp whose font is not installed, naming the family drawn instead
// ("font \"X\" is not installed: drawn in \"Y\""); empty for an installed font (or none named).
QString stampFontWarning(const StampStyle& style);

} // namespace vx
