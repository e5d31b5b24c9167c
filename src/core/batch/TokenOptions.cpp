/*
 * Keeps the counter-digits and counter-start texts within their rules and restores the date and
 * time options on Cancel. Everything works on plain texts and JobSettings and keeps no state of
 * its own.
 */
#include "core/batch/TokenOptions.h"

#include "core/common/Numbers.h"

namespace vx::TokenOptions {

QStringList dateFormatEntries() {
    return {QStringLiteral("dd-mm-yyyy"), QStringLiteral("mm-dd-yyyy"), QStringLiteral("dd.mm.yy"),
            QStringLiteral("mm.dd.yy")};
}

QString clampSpecify(const QString& txtSpecify) {
    if (txtSpecify.isEmpty())
        return txtSpecify;
    // Only the leading whole number counts: "12.5" reads as 12, and "abc" reads as 0 and so
    // becomes "1".
    const qint64 v = wholeNumberPart(txtSpecify);
    if (v > 10)
        return QStringLiteral("10");
    if (v < 1)
        return QStringLiteral("1");
    return txtSpecify;
}

QString specifyUp(const QString& txtSpecify) {
    if (txtSpecify == QStringLiteral("10"))
        return txtSpecify;
    // An empty or unreadable text reads as 0, so Up gives "1"; "12" gives 13, which is clamped to
    // "10".
    return clampSpecify(QString::number(wholeNumberPart(txtSpecify) + 1));
}

QString specifyDown(const QString& txtSpecify) {
    if (txtSpecify == QStringLiteral("1"))
        return txtSpecify;
    return clampSpecify(QString::number(wholeNumberPart(txtSpecify) - 1));
}

QString counterStartUp(const QString& txtCounterStart) {
    // Only the exact text "999999" wraps; any other text steps by one from its leading whole
    // number.
    if (txtCounterStart == QStringLiteral("999999"))
        return QStringLiteral("0");
    return QString::number(wholeNumberPart(txtCounterStart) + 1);
}

QString counterStartDown(const QString& txtCounterStart) {
    if (txtCounterStart == QStringLiteral("0"))
        return QStringLiteral("999999");
    return QString::number(wholeNumberPart(txtCounterStart) - 1);
}

void cancelCounter(JobSettings&) {}

void cancelDate(JobSettings& s) {
    s.rbPhotoDate = false;
    s.rbCurrentDate = true;
    s.cboFormat = 1;
}

void cancelTime(JobSettings& s) {
    s.rbPhotoTime = false;
    s.rbCurrentTime = true;
}

} // namespace vx::TokenOptions
