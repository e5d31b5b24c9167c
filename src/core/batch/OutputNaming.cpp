#include "core/batch/OutputNaming.h"

#include "core/batch/OutputFormats.h"
#include "core/batch/PhotoItem.h"
#include "core/batch/SettingsChanges.h"
#include "core/common/Numbers.h"
#include "core/common/PathParts.h"

#include <QFileInfo>

namespace vx {

namespace {

// The last-modified time of a source, read for the path without its leading blanks.
QDateTime sourceModified(const QString& path) {
    const QFileInfo info(withoutLeadingBlanks(path));
    return info.exists() ? info.lastModified() : QDateTime();
}

} // namespace

QString checkOriginalNameAndCounter(const QString& strCustomText, int lgPhotoIndex) {
    if (strCustomText.contains(QStringLiteral("[OriginalName]"), Qt::CaseInsensitive) ||
        strCustomText.contains(QStringLiteral("[Counter]"), Qt::CaseInsensitive))
        return QString();
    return u'(' + QStringLiteral("%1").arg(lgPhotoIndex, 2, 10, QChar(u'0')) + u')';
}

QString dateText(const QDate& date, int cboFormat) {
    switch (cboFormat) {
    case 0:
        return date.toString(QStringLiteral("dd-MM-yyyy"));
    case 1:
        return date.toString(QStringLiteral("MM-dd-yyyy"));
    case 2:
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    case 3:
        return date.toString(QStringLiteral("MM.dd.yyyy"));
    default:
        return QString();
    }
}

QString OutputNaming::getOutputExtension() const {
    return vx::getOutputExtension(s.cboPhotoFormat);
}

QString OutputNaming::GetOutputFolder(const QString& path) const {
    if (s.chkOutputSourceFolder)
        return withoutLeadingBlanks(GetOutputPath(path));
    QString folder = s.txtOutputFolder;
    if (folder.isEmpty() || !isPathSeparator(folder.back()))
        folder += pathSeparator();
    return folder;
}

QString OutputNaming::getCounterText(const QString& strPhotoCounter) const {
    int digits = 0;
    if (s.rb1Digit) {
        digits = 1;
    } else if (s.rb2Digit) {
        digits = 2;
    } else if (s.rb3Digit) {
        digits = 3;
    } else if (s.rbSpecify) {
        // Only the exact texts "1" to "10" name a width; anything else is plain decimal.
        for (int n = 1; n <= 10; ++n) {
            if (s.txtSpecify == QString::number(n))
                digits = n;
        }
    }
    // A 32-bit value, as the counter always was; the text limits keep it far from overflow.
    const qint64 value64 =
        wholeNumberPart(s.txtCounterStart) + wholeNumberPart(strPhotoCounter) - 1;
    const qint32 value = static_cast<qint32>(value64);
    QString text = QString::number(value < 0 ? -static_cast<qint64>(value) : value);
    if (text.size() < digits)
        text = QString(digits - text.size(), u'0') + text;
    return value < 0 ? u'-' + text : text;
}

QString OutputNaming::getDateText(const QString& path, const QDateTime& now) const {
    QDateTime when;
    if (s.rbPhotoDate)
        when = sourceModified(path);
    else if (s.rbCurrentDate)
        when = now.isValid() ? now : QDateTime::currentDateTime();
    if (!when.isValid())
        return QString();
    return dateText(when.date(), s.cboFormat);
}

QString OutputNaming::getTimeText(const QString& path, const QDateTime& now) const {
    QDateTime when;
    if (s.rbPhotoTime)
        when = sourceModified(path);
    else if (s.rbCurrentTime)
        when = now.isValid() ? now : QDateTime::currentDateTime();
    if (!when.isValid())
        return QString();
    return when.time().toString(QStringLiteral("HH-mm-ss"));
}

QString OutputNaming::getCustomName(const QString& path, int page, const NamingState& state) const {
    // A template from outside the box (a project file, a pasted text) may hold separators or
    // ".."; without its forbidden characters no name can leave the output folder.
    const QString t = withoutForbiddenNameCharacters(s.txtCustomName);
    QString name;
    if (t.size() <= 5) {
        name = t; // too short to hold any token
    } else {
        static const QString original = QStringLiteral("[OriginalName]");
        static const QString extension = QStringLiteral("[Extension]");
        static const QString counter = QStringLiteral("[Counter]");
        static const QString date = QStringLiteral("[Date]");
        static const QString time = QStringLiteral("[Time]");
        qsizetype i = 0;
        while (i < t.size()) {
            const QStringView rest = QStringView(t).mid(i);
            if (rest.startsWith(original)) {
                name += FilePart(path, 1);
                i += original.size();
            } else if (rest.startsWith(extension)) {
                name += getCustomExtension(path);
                i += extension.size();
            } else if (rest.startsWith(counter)) {
                name += getCounterText(state.strPhotoCounter);
                i += counter.size();
            } else if (rest.startsWith(date)) {
                name += getDateText(path, state.now);
                i += date.size();
            } else if (rest.startsWith(time)) {
                name += getTimeText(path, state.now);
                i += time.size();
            } else {
                name += t.at(i);
                ++i;
            }
        }
    }
    name += checkOriginalNameAndCounter(t, state.lgPhotoIndex);
    if (page > 0)
        name += u'-' + QString::number(page);
    return name + getOutputExtension();
}

QString OutputNaming::GetOutputFilePath(const QString& path, int page,
                                        const NamingState& state) const {
    const QString folder = GetOutputFolder(path);
    if (s.singleDocument() || page <= 0) {
        if (s.cboRename == 1)
            return folder + getCustomName(path, 0, state);
        return folder + FilePart(path, 1) + getOutputExtension();
    }
    if (s.cboRename == 1)
        return folder + getCustomName(path, page, state);
    return folder + FilePart(path, 1) + u'-' + QString::number(page) + getOutputExtension();
}

QString OutputNaming::casedOutputPath(const QString& outputPath) const {
    if (!s.chkCases)
        return outputPath;
    const qsizetype sep = lastSeparator(outputPath);
    const QString folder = outputPath.left(sep + 1);
    const QString name = outputPath.mid(sep + 1);
    return folder + (s.cboCases == 1 ? name.toUpper() : name.toLower());
}

bool OutputNaming::OutputFileExists(const QString& path, int page, const NamingState& state) const {
    const QString out = GetOutputFilePath(path, page, state);
    if (QFileInfo::exists(out))
        return true;
    const QString cased = casedOutputPath(out);
    return cased != out && QFileInfo::exists(cased);
}

} // namespace vx
