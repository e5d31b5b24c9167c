/*
 * Builds the output paths of a batch run from the job settings. The folder is either the fixed
 * output folder, the source's own folder, or the output folder plus a subfolder kept below a root.
 * The name is either the source's FilePart or a template whose tokens are replaced, followed by an
 * index suffix, a page number and the format's extension. The caller passes per-photo values
 * (counter, list position, the run's moment) in a NamingState. Source metadata is read lazily
 * through a SourceFacts made per call.
 */
#include "core/batch/OutputNaming.h"

#include "core/batch/OutputFormats.h"
#include "core/batch/SettingsChanges.h"
#include "core/common/Numbers.h"
#include "core/common/PathParts.h"
#include "platform/imaging/PhotoFacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <optional>

Q_LOGGING_CATEGORY(lcNaming, "vellumix.batch.naming")

namespace vx {

namespace {

// The last-modified time of a source.
QDateTime sourceModified(const QString& path) {
    // A missing file gives an invalid QDateTime, which the date and time texts turn into an empty
    // string.
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

} // namespace

// What the tokens of one name read of its source's metadata: read once, on first use, so a
// template without [Camera] and without a taken date or time never opens the file for it.
class OutputNaming::SourceFacts {
public:
    explicit SourceFacts(const QString& path) : path_(path) {}

    // takenMoment returns the first of the facts' taken texts that parses. The result is invalid
    // when none parses.
    QDateTime taken() {
        QStringList texts;
        for (const std::string& text : facts().takenTexts)
            texts << QString::fromStdString(text);
        return takenMoment(texts);
    }
    // The model text loses its forbidden name characters and control characters, and is trimmed.
    QString camera() { return nameFit(QString::fromStdString(facts().cameraModel)); }
    QDateTime modified() const { return sourceModified(path_); }

private:
    // The file is read on the first call only. A failed read is logged and replaced by default
    // facts, which are cached as well, so a failing file is not read again.
    const imaging::PhotoFacts& facts() {
        if (!facts_) {
            auto read = imaging::readPhotoFacts(QFile::encodeName(path_).toStdString());
            if (!read)
                qCDebug(lcNaming) << "no photo facts:" << QString::fromStdString(read.error());
            facts_ = read ? std::move(read).value() : imaging::PhotoFacts();
        }
        return *facts_;
    }

    QString path_;
    std::optional<imaging::PhotoFacts> facts_;
};

// There is no suffix when the template holds [OriginalName] or [Counter] in any letter case.
// Otherwise the list position goes in parentheses, padded to two digits: 7 gives "(07)" and 123
// gives "(123)".
QString indexSuffix(const QString& nameTemplate, int listPosition) {
    if (nameTemplate.contains(QStringLiteral("[OriginalName]"), Qt::CaseInsensitive) ||
        nameTemplate.contains(QStringLiteral("[Counter]"), Qt::CaseInsensitive))
        return QString();
    return u'(' + QStringLiteral("%1").arg(listPosition, 2, 10, QChar(u'0')) + u')';
}

// Tries the texts in order, and for each tries the EXIF form, then XMP with seconds, then XMP
// without seconds, then a bare date at midnight.
QDateTime takenMoment(const QStringList& texts) {
    for (const QString& raw : texts) {
        const QString text = raw.trimmed();
        // EXIF: "YYYY:MM:DD HH:MM:SS"; cameras without a set clock write zeros or blanks.
        QDateTime moment =
            QDateTime::fromString(text.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        // XMP: the date, then optionally the time (seconds optional) and a fraction or zone,
        // which are left out: the name shows the camera's clock.
        const std::pair<const char*, int> xmpForms[] = {{"yyyy-MM-dd'T'HH:mm:ss", 19},
                                                        {"yyyy-MM-dd'T'HH:mm", 16}};
        for (const auto& [form, length] : xmpForms) {
            if (!moment.isValid())
                moment = QDateTime::fromString(text.left(length), QString::fromLatin1(form));
        }
        // A bare date is accepted only when it is exactly ten characters or followed by 'T'. For
        // example, "2021-05-04T10" fails every form above and becomes 2021-05-04 00:00.
        if (!moment.isValid() && (text.size() == 10 || (text.size() > 10 && text[10] == u'T')))
            moment = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                               QTime(0, 0));
        if (moment.isValid())
            return moment;
    }
    return QDateTime();
}

QString nameFit(const QString& value) {
    QString fit;
    for (const QChar c : withoutForbiddenNameCharacters(value)) {
        if (c.category() != QChar::Other_Control)
            fit += c;
    }
    return fit.trimmed();
}

OutputNaming::OutputNaming(const JobSettings& settings, QString sourceRoot)
    : s(settings), sourceRoot_(std::move(sourceRoot)) {}

// Subfolders are kept only when the box is checked, outputs do not go beside their sources, and a
// root is known.
bool OutputNaming::keepsFolders() const {
    return s.chkKeepFolders && !s.chkOutputSourceFolder && !sourceRoot_.isEmpty();
}

// For example, 4 May 2021 with format 1 reads "05-04-2021". Any position outside 0 to 3 gives an
// empty text.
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

// When outputs go beside their sources, the folder comes from GetOutputPath. Otherwise it is the
// output folder text ending in a separator, which an empty text becomes on its own.
QString OutputNaming::GetOutputFolder(const QString& path) const {
    if (s.chkOutputSourceFolder)
        return GetOutputPath(path);
    QString folder = s.txtOutputFolder;
    if (folder.isEmpty() || !isPathSeparator(folder.back()))
        folder += pathSeparator();
    if (keepsFolders()) {
        const QString sourceFolder = QFileInfo(path).absolutePath();
        // For example, root /p and source /p/2021/x.jpg give "2021", so the folder gains "2021/".
        // A source directly in /p gives "." and adds nothing.
        const QString below = QDir(sourceRoot_).relativeFilePath(sourceFolder);
        // A source outside the root (not one of the job's) keeps to the output folder itself.
        if (below != QLatin1String(".") && !below.startsWith(QLatin1String("..")) &&
            !QDir::isAbsolutePath(below))
            folder += below + pathSeparator();
    }
    return folder;
}

// The value is the start text's wholeNumberPart plus photosStarted minus one. It is zero-padded to
// the chosen number of digits, with any sign placed before the padding. With 2 digits and start
// "1", the third photo gives "03". With start "-5", the first photo gives "-05".
QString OutputNaming::getCounterText(int photosStarted) const {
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
    const qint64 value64 = wholeNumberPart(s.txtCounterStart) + photosStarted - 1;
    const qint32 value = static_cast<qint32>(value64);
    // The negation is done in 64 bits, so the lowest 32-bit value still yields its digits.
    QString text = QString::number(value < 0 ? -static_cast<qint64>(value) : value);
    if (text.size() < digits)
        text = QString(digits - text.size(), u'0') + text;
    return value < 0 ? u'-' + text : text;
}

// Checks the options in the order photo, taken, current. When no taken date parses, the file's
// modified time is used instead. If no option is set, the result is an invalid moment, which
// becomes empty text.
QDateTime OutputNaming::chosenMoment(bool photo, bool taken, bool current, SourceFacts& source,
                                     const QDateTime& now) const {
    if (photo)
        return source.modified();
    if (taken) {
        const QDateTime moment = source.taken();
        return moment.isValid() ? moment : source.modified();
    }
    if (current)
        return now.isValid() ? now : QDateTime::currentDateTime();
    return QDateTime();
}

QString OutputNaming::dateOf(SourceFacts& source, const QDateTime& now) const {
    const QDateTime when = chosenMoment(s.rbPhotoDate, s.rbTakenDate, s.rbCurrentDate, source, now);
    return when.isValid() ? dateText(when.date(), s.cboFormat) : QString();
}

QString OutputNaming::timeOf(SourceFacts& source, const QDateTime& now) const {
    const QDateTime when = chosenMoment(s.rbPhotoTime, s.rbTakenTime, s.rbCurrentTime, source, now);
    return when.isValid() ? when.time().toString(QStringLiteral("HH-mm-ss")) : QString();
}

// Each call makes a new SourceFacts, so every call reads the source file again.
QString OutputNaming::getDateText(const QString& path, const QDateTime& now) const {
    SourceFacts source(path);
    return dateOf(source, now);
}

QString OutputNaming::getTimeText(const QString& path, const QDateTime& now) const {
    SourceFacts source(path);
    return timeOf(source, now);
}

QString OutputNaming::getCustomName(const QString& path, int page, const NamingState& state) const {
    // A template from outside the box (a project file, a pasted text) may hold separators or
    // ".."; without its forbidden characters no name can leave the output folder.
    const QString t = withoutForbiddenNameCharacters(s.txtCustomName);
    QString name;
    // The shortest tokens, [Date] and [Time], have six characters.
    if (t.size() <= 5) {
        name = t; // too short to hold any token
    } else {
        // Tokens in this order; each one is matched with exact case.
        enum class Token { Original, Extension, Counter, Date, Time, Camera, Folder };
        static const std::pair<QString, Token> tokens[] = {
            {QStringLiteral("[OriginalName]"), Token::Original},
            {QStringLiteral("[Extension]"), Token::Extension},
            {QStringLiteral("[Counter]"), Token::Counter},
            {QStringLiteral("[Date]"), Token::Date},
            {QStringLiteral("[Time]"), Token::Time},
            {QStringLiteral("[Camera]"), Token::Camera},
            {QStringLiteral("[Folder]"), Token::Folder},
        };
        // A single SourceFacts serves the whole template, so [Date], [Time] and [Camera] together
        // read the file at most once.
        SourceFacts source(path);
        const auto value = [&](Token token) {
            switch (token) {
            case Token::Original:
                return FilePart(path, 1);
            case Token::Extension:
                return getCustomExtension(path);
            case Token::Counter:
                return getCounterText(state.photosStarted);
            case Token::Date:
                return dateOf(source, state.now);
            case Token::Time:
                return timeOf(source, state.now);
            case Token::Camera:
                return source.camera();
            case Token::Folder:
                return nameFit(QFileInfo(path).absoluteDir().dirName());
            }
            return QString();
        };
        // Scans from left to right. At each position, the first token in table order that starts
        // there is replaced by its value, and any other character is copied. Inserted values are
        // not scanned again. For example, "[Counter]_[Date]" with counter "03" and date
        // "05-04-2021" gives "03_05-04-2021".
        qsizetype i = 0;
        while (i < t.size()) {
            const QStringView rest = QStringView(t).mid(i);
            bool matched = false;
            for (const auto& [text, token] : tokens) {
                if (rest.startsWith(text)) {
                    name += value(token);
                    i += text.size();
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                name += t.at(i);
                ++i;
            }
        }
    }
    // The suffix depends on the template, not on the built name. For example, the template
    // "[Date]" at list position 3, page 2, written as JPG, gives "05-04-2021(03)-2.jpg".
    name += indexSuffix(t, state.listPosition);
    if (page > 0)
        name += u'-' + QString::number(page);
    return name + getOutputExtension();
}

// In single-document mode, or for a page of 0 or below, each source gets one name without a page
// number. Otherwise each page adds "-page" before the extension. A cboRename of 1 uses the
// template; any other value uses FilePart(path, 1).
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

// Changes the case of the file name only, never the folder part. A cboCases of 1 gives upper case
// and any other value lower case.
QString OutputNaming::casedOutputPath(const QString& outputPath) const {
    if (!s.chkCases)
        return outputPath;
    const qsizetype sep = lastSeparator(outputPath);
    const QString folder = outputPath.left(sep + 1);
    const QString name = outputPath.mid(sep + 1);
    return folder + (s.cboCases == 1 ? name.toUpper() : name.toLower());
}

// Checks the path as named first, and then its cased form only when the two differ.
bool OutputNaming::OutputFileExists(const QString& path, int page, const NamingState& state) const {
    const QString out = GetOutputFilePath(path, page, state);
    if (QFileInfo::exists(out))
        return true;
    const QString cased = casedOutputPath(out);
    return cased != out && QFileInfo::exists(cased);
}

} // namespace vx
