#include "core/persist/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcIni, "vellumix.persist.ini")

namespace vx {

namespace {

std::filesystem::path nativePath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool isOrdinaryFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

std::optional<IniDocument> readDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return IniDocument::parse(file.readAll());
}

// A read buffer of n characters holds n - 1 and its terminator. A character outside the
// 16-bit range is not split in two.
QString cutToBuffer(QString value, int bufferChars) {
    const qsizetype max = std::max(0, bufferChars - 1);
    if (value.size() > max) {
        qsizetype cut = max;
        if (cut > 0 && value[cut - 1].isHighSurrogate())
            --cut;
        value.truncate(cut);
    }
    return value;
}

} // namespace

IniFile::IniFile(QString path, IniMissingFileHandler onMissingFile)
    : path_(std::move(path)), onMissingFile_(std::move(onMissingFile)) {}

QString IniFile::missingFileTitle() {
    return QStringLiteral("INI file not found");
}

QString IniFile::missingFileText(const QString& path, const QString& operation) {
    return QStringLiteral("File not found: ") + path +
           QStringLiteral("\r\nPlease refer to code in function '") + operation + u'\'';
}

bool IniFile::guard(const char* operation) {
    if (isOrdinaryFile(path_))
        return true;
    cache_.reset();
    qCDebug(lcIni) << "no file for" << operation << path_;
    if (onMissingFile_)
        onMissingFile_(missingFileTitle(), missingFileText(path_, QLatin1String(operation)));
    return false;
}

std::optional<IniFile::Stamp> IniFile::stamp() const {
    std::error_code ec;
    const std::filesystem::path p = nativePath(path_);
    const auto size = std::filesystem::file_size(p, ec);
    if (ec)
        return std::nullopt;
    const auto time = std::filesystem::last_write_time(p, ec);
    if (ec)
        return std::nullopt;
    Stamp s;
    s.size = qint64(size);
    s.modifiedNs = qint64(
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
    return s;
}

const IniDocument* IniFile::document() {
    const std::optional<Stamp> now = stamp();
    if (cache_ && now && *now == cacheStamp_)
        return &*cache_;
    cache_ = readDocument(path_);
    if (!cache_) {
        qCWarning(lcIni) << "cannot read" << path_;
        return nullptr;
    }
    // Without a stamp the copy is used for this call only.
    if (now)
        cacheStamp_ = *now;
    else
        cacheStamp_ = Stamp{};
    return &*cache_;
}

void IniFile::write(const IniDocument& doc) {
    QString error;
    if (!writeIniFile(path_, doc, &error)) {
        // A rejected write is not reported to the user; the file keeps its last content.
        qCWarning(lcIni) << "cannot write" << path_ << error;
        cache_.reset();
        return;
    }
    cache_ = doc;
    const std::optional<Stamp> now = stamp();
    if (now)
        cacheStamp_ = *now;
    else
        cache_.reset();
}

QString IniFile::GetKeyVal(const QString& section, const QString& key) {
    return cutToBuffer(GetWholeKeyVal(section, key), maxReadLength + 1);
}

QString IniFile::GetWholeKeyVal(const QString& section, const QString& key) {
    if (!guard("GetKeyVal"))
        return {};
    const IniDocument* doc = document();
    if (!doc)
        return {};
    return doc->value(section, key);
}

void IniFile::GetNumberedValues(const QString& section, const QString& stem,
                                const std::function<void(const QString& value)>& take) {
    if (!guard("GetKeyVal"))
        return;
    const IniDocument* doc = document();
    if (!doc)
        return;
    for (int n = 0;; ++n) {
        const QString value = doc->value(section, stem + QString::number(n));
        if (value.isEmpty())
            return;
        take(value);
    }
}

void IniFile::AddToINI(const QString& section, const QString& key, const QString& value) {
    if (!guard("AddToINI"))
        return;
    const IniDocument* doc = document();
    if (!doc)
        return;
    IniDocument changed = *doc;
    changed.set(section, key, value);
    write(changed);
}

void IniFile::DeleteSection(const QString& section) {
    if (!guard("DeleteSection"))
        return;
    const IniDocument* doc = document();
    if (!doc)
        return;
    IniDocument changed = *doc;
    changed.removeSection(section);
    write(changed);
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    if (!guard("DeleteKey"))
        return;
    const IniDocument* doc = document();
    if (!doc)
        return;
    IniDocument changed = *doc;
    changed.removeKey(section, key);
    write(changed);
}

void IniFile::DeleteKeyValue(const QString& section, const QString& key) {
    if (!guard("DeleteKeyValue"))
        return;
    const IniDocument* doc = document();
    if (!doc)
        return;
    IniDocument changed = *doc;
    changed.set(section, key, QString());
    write(changed);
}

QString readProfileString(const QString& path, const QString& section, const QString& key,
                          int bufferChars) {
    if (!isOrdinaryFile(path))
        return {};
    const std::optional<IniDocument> doc = readDocument(path);
    if (!doc)
        return {};
    return cutToBuffer(doc->value(section, key), bufferChars);
}

bool writeIniFile(const QString& path, const IniDocument& doc, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = doc.serialize();
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vx
