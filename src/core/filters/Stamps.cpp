/*
 * Builds and draws the Date and Watermark Text stamps. BuildDateText formats a file or clock time
 * using separators from the system locale. planTextStamp measures the text in the stamp's own font
 * and anchors that box on the image, and planDateStamp feeds it the date text. The internal draw
 * warns about a missing font, draws the text and logs a failure. Settings become a plan only once
 * the image size is known, so the same settings place differently on each image.
 */
#include "core/filters/Stamps.h"

#include "core/common/Numbers.h"
#include "platform/imaging/Drawing.h"
#include "platform/imaging/Fonts.h"

#include <QFileInfo>
#include <QLocale>

namespace vx {

Q_LOGGING_CATEGORY(lcStamps, "vellumix.filters.stamps")

static QString firstSeparator(const QString& format, const QString& fallback) {
    // The first character that is not a letter, a space or a quote is taken as the separator. For
    // example, "dd.MM.yyyy" gives "." and "HH:mm" gives ":". A format made only of letters and
    // spaces gives the fallback.
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != u'\'')
            return QString(c);
    return fallback;
}

DateSeparators systemDateSeparators() {
    const QLocale locale = QLocale::system();
    return {firstSeparator(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/")),
            firstSeparator(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"))};
}

static QString two(int v) {
    // Pads to two digits, so 7 becomes "07". A wider number is not cut.
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

static QString formatDate(const QDate& date, int format, const DateSeparators& separators) {
    const QString dd = two(date.day()), mm = two(date.month());
    // The year is padded to four digits, so 999 becomes "0999".
    const QString yyyy = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString& slash = separators.date;
    // Only formats 0 and 1 use the locale's date separator. Formats 2 and 3 always write ".".
    switch (format) {
    case 0:
        return dd + slash + mm + slash + yyyy;
    case 1:
        return mm + slash + dd + slash + yyyy;
    case 2:
        return dd + u'.' + mm + u'.' + yyyy;
    case 3:
        return mm + u'.' + dd + u'.' + yyyy;
    }
    return {};
}

static QString formatTime(const QTime& time, const DateSeparators& separators) {
    return two(time.hour()) + separators.time + two(time.minute()) + separators.time +
           two(time.second());
}

QString BuildDateText(int source, int format, const QString& path, const QDateTime& now,
                      const DateSeparators& separators) {
    if (!kDateSourceRange.contains(source) || !kDateFormatRange.contains(format))
        return {};
    QDateTime when = now;
    // Sources 0 and 1 take the file's last-modified time. Sources 2 and 3 use `now` unchanged.
    if (source <= 1) {
        const QFileInfo file(path);
        // A missing file gives an empty text instead of falling back to the clock.
        if (path.isEmpty() || !file.exists())
            return {};
        when = file.lastModified();
    }
    QString text = formatDate(when.date(), format, separators);
    // Sources 0 and 2 append the time, giving "dd/mm/yyyy hh:mm:ss" for format 0 with the default
    // separators.
    if (source == 0 || source == 2)
        text += u' ' + formatTime(when.time(), separators);
    return text;
}

QString BuildDateText(int source, int format, const QString& path) {
    // Uses the current clock and, through the default argument, the system locale's separators.
    return BuildDateText(source, format, path, QDateTime::currentDateTime());
}

int fontStyleCode(const QString& bold, const QString& italic) {
    // Both texts must parse. "TRUE" with anything other than "TRUE"/"FALSE" gives 0 (regular), not
    // bold.
    const auto b = readBooleanField(bold), i = readBooleanField(italic);
    if (!b || !i)
        return 0;
    // Bold counts 1 and italic counts 2, so bold italic gives 3.
    return (*b ? 1 : 0) + (*i ? 2 : 0);
}

QPoint anchoredPosition(Anchor anchor, int imageWidth, int imageHeight, int boxWidth, int boxHeight,
                        int rightMargin) {
    // Example: image width 100 with box width 31 gives 50 - 15.5 = 34.5, which rounds to 34. Box
    // width 33 gives 33.5, which rounds to 34 as well.
    const int centreX = static_cast<int>(roundHalfEven(imageWidth / 2.0 - boxWidth / 2.0));
    const int centreY = static_cast<int>(roundHalfEven(imageHeight / 2.0 - boxHeight / 2.0));
    // Example: image width 100, box width 30 and margin 5 give x = 65. Nothing is clamped, so a
    // box wider than the image gets a negative x.
    const int right = imageWidth - boxWidth - rightMargin;
    const int bottom = imageHeight - boxHeight;
    switch (anchor) {
    case Anchor::LeftTop:
        return {0, 0};
    case Anchor::LeftCenter:
        return {0, centreY};
    case Anchor::LeftBottom:
        return {0, bottom};
    case Anchor::CenterTop:
        return {centreX, 0};
    case Anchor::CenterCenter:
        return {centreX, centreY};
    case Anchor::CenterBottom:
        return {centreX, bottom};
    case Anchor::RightTop:
        return {right, 0};
    case Anchor::RightCenter:
        return {right, centreY};
    case Anchor::RightBottom:
        return {right, bottom};
    }
    // Reached only for a value outside the nine enumerators.
    return {0, 0};
}

TextStampPlan planTextStamp(const TextStampSettings& settings, int imageWidth, int imageHeight) {
    const StampStyle& style = settings.style;
    TextStampPlan plan;
    plan.text = settings.text;
    plan.fontName = style.fontName;
    plan.size = style.size;
    plan.style = style.style;
    plan.color = style.color;
    plan.antiAlias = style.antiAlias;
    // The text is measured in the font, size and style it is drawn with, so the anchored box
    // matches the drawn text.
    const auto box = imaging::measureText(plan.text.toStdString(), plan.fontName.toStdString(),
                                          plan.size, plan.style);
    plan.boxWidth = static_cast<int>(roundHalfEven(box.width));
    plan.boxHeight = static_cast<int>(roundHalfEven(box.height));
    plan.position = anchoredPosition(style.anchor, imageWidth, imageHeight, plan.boxWidth,
                                     plan.boxHeight, kTextStampRightMargin);
    return plan;
}

TextStampPlan planDateStamp(const DateStampSettings& settings, const QString& sourcePhotoPath,
                            const QDateTime& now, int imageWidth, int imageHeight) {
    // The date text uses the system locale's separators through BuildDateText's default argument.
    const QString text = BuildDateText(settings.source, settings.format, sourcePhotoPath, now);
    return planTextStamp({text, settings.style}, imageWidth, imageHeight);
}

static QString fontWarning(const QString& fontName) {
    const std::string family = fontName.toStdString();
    // Arial, the stamps' default, has a chosen stand-in where it is not installed (the family
    // fontconfig draws for it, metric-compatible on a usual system): that is not a warning.
    if (fontName.isEmpty() || fontName.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
        imaging::fontFamilyInstalled(family))
        return QString();
    return QStringLiteral("font \"%1\" is not installed: drawn in \"%2\"")
        .arg(fontName, QString::fromStdString(imaging::familyDrawnFor(family)));
}

QString stampFontWarning(const StampStyle& style) {
    return fontWarning(style.fontName);
}

static bool draw(imaging::Image& image, const TextStampPlan& plan,
                 const std::function<void(const QString&)>& warn) {
    // The font lookup runs only when a callback is given.
    if (warn) {
        if (const QString warning = fontWarning(plan.fontName); !warning.isEmpty())
            warn(warning);
    }
    const imaging::Status status = imaging::drawText(
        image, plan.text.toStdString(), plan.position.x(), plan.position.y(), plan.size, plan.style,
        imaging::argbColor(255, plan.color.red, plan.color.green, plan.color.blue),
        plan.fontName.toStdString(), plan.antiAlias);
    // A failure is logged and reported as false. The caller's chain carries on.
    if (!status)
        qCWarning(lcStamps) << "stamp not drawn:" << QString::fromStdString(status.error());
    return status.ok();
}

bool ApplyTextStamp(imaging::Image& image, const TextStampSettings& settings,
                    const std::function<void(const QString&)>& warn) {
    // The plan uses this image's own size, so the anchor follows each image of a batch.
    return draw(image, planTextStamp(settings, image.width(), image.height()), warn);
}

bool ApplyDateStamp(imaging::Image& image, const DateStampSettings& settings,
                    const QString& sourcePhotoPath, const QDateTime& now,
                    const std::function<void(const QString&)>& warn) {
    return draw(image, planDateStamp(settings, sourcePhotoPath, now, image.width(), image.height()),
                warn);
}

} // namespace vx
