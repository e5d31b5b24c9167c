#pragma once

#include "core/common/Color.h"
#include "core/filters/FilterValue.h"
#include "platform/imaging/Image.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

namespace vx {

// The separators the date stamps write in place of "/" (date) and ":" (time).
struct DateSeparators {
    QString date = QStringLiteral("/");
    QString time = QStringLiteral(":");
};
// The system locale's separators (taken from its short date and time formats).
DateSeparators systemDateSeparators();

// The text of a Date stamp. source: 0 file date and time, 1 file date, 2 current date and time,
// 3 current date. format: 0 "dd/mm/yyyy", 1 "mm/dd/yyyy", 2 "dd.mm.yyyy", 3 "mm.dd.yyyy".
// Empty for a source or format outside 0..3, and for the file sources when the file does not
// exist. `now` is the clock of sources 2 and 3.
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

// Everything a stamp draws, worked out from its FilterValue and the image's size.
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

// Nothing when a number field (size, colour) holds no number.
std::optional<TextStampPlan> planTextStamp(const QString& value, int imageWidth, int imageHeight);
std::optional<TextStampPlan> planDateStamp(const QString& value, const QString& sourcePhotoPath,
                                           const QDateTime& now, int imageWidth, int imageHeight);

// Draw the stamp of a Watermark Text or Date FilterValue. Return false when the value could
// not be read or drawing failed (the chain goes on either way).
// A font that is not installed is drawn in fontconfig's substitute and told to `warn`.
bool ApplyTextStamp(imaging::Image& image, const QString& value,
                    const std::function<void(const QString&)>& warn = {});
bool ApplyDateStamp(imaging::Image& image, const QString& value, const QString& sourcePhotoPath,
                    const QDateTime& now, const std::function<void(const QString&)>& warn = {});

// The warning of a stamp whose font is not installed, naming the family drawn instead
// ("font \"X\" is not installed: drawn in \"Y\""); empty for an installed font (or none named).
QString textStampFontWarning(const QString& value);
QString dateStampFontWarning(const QString& value);

} // namespace vx
