/*
 * Settles the program, data and settings folders at start and reads and writes keys in a folder's
 * settings.ini. Reads go through readProfileString with a 100-character buffer. Changes parse the
 * whole file into an IniDocument, apply one edit and write everything back with writeIniFile,
 * skipping the write when nothing changed. AppFolders::atStart reads the layout flag from the
 * program folder's settings.ini before SettingsFolder moves to the data folder.
 */
#include "core/persist/AppFolders.h"

#include "core/persist/IniDocument.h"
#include "core/persist/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcFolders, "vellumix.persist.folders")

namespace vx {

namespace {

// ReadSetting's read buffer: 99 characters and the terminator.
constexpr int settingBufferChars = 100;

// Only builds the path. Whether the file exists is checked by the callers.
QString settingsFile(const QString& settingsFolder) {
    return QDir(settingsFolder).filePath(QStringLiteral("settings.ini"));
}

// Reads settings.ini, changes it and writes it back whole. A file that exists but cannot be
// read is left alone rather than replaced by one holding only the change.
template <typename Change>
bool changeSettings(const QString& settingsFolder, Change change, bool createMissing,
                    QString* error) {
    const QString path = settingsFile(settingsFolder);
    IniDocument doc;
    // A missing file counts as an empty document when createMissing is set (WriteSetting).
    // Otherwise, as for DeleteSetting, it ends here with success and no file is written.
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.errorString();
            qCWarning(lcFolders) << "cannot read" << path << file.errorString();
            return false;
        }
        doc = IniDocument::parse(file.readAll());
    } else if (!createMissing) {
        return true;
    }
    // When the change reports nothing to do, the write is skipped, leaving the file's bytes and
    // modification time as they were.
    if (!change(doc))
        return true; // nothing to change: the file stays untouched
    QString reason;
    if (!writeIniFile(path, doc, &reason)) {
        if (error)
            *error = reason;
        qCWarning(lcFolders) << "cannot write" << path << reason;
        return false;
    }
    return true;
}

} // namespace

QString programFolder() {
    // Without a QCoreApplication object applicationDirPath has nothing to query, so the current
    // working directory stands in.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString setLogPath() {
    // A set environment variable wins even if it names a folder that does not exist yet. The
    // mkpath below then creates it.
    QString folder = qEnvironmentVariable("VELLUMIX_DATA_DIR");
    if (folder.isEmpty()) {
        // An installed program finds its data beside itself, wherever the tree was installed
        // (a prefix chosen at install time, a relocated package); otherwise the configured
        // place.
        const QString beside =
            QDir(programFolder()).absoluteFilePath(QStringLiteral(VELLUMIX_DATA_RELATIVE_DIR));
        // The folder beside the executable is used only if it already exists as a directory.
        // Otherwise the install directory fixed at build time is used.
        folder = QFileInfo(beside).isDir() ? QDir::cleanPath(beside)
                                           : QStringLiteral(VELLUMIX_DATA_INSTALL_DIR);
    }
    // A failure is only debug-logged and the path is still returned, so a caller meets the failure
    // only when it uses the folder.
    if (!QDir().mkpath(folder))
        qCDebug(lcFolders) << "cannot create the data folder" << folder;
    return folder;
}

QString userSettingsFolder() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty result tells callers there is no user settings folder, rather than a relative
    // "Vellumix".
    if (config.isEmpty())
        return {};
    return QDir(config).filePath(QStringLiteral("Vellumix"));
}

QString ReadSetting(const QString& settingsFolder, const QString& section, const QString& key) {
    QString value =
        readProfileString(settingsFile(settingsFolder), section, key, settingBufferChars);
    // NULs are removed before trimming, so blanks left in front of a removed NUL are trimmed as
    // well.
    value.remove(QChar(u'\0'));
    return value.trimmed();
}

bool WriteSetting(const QString& settingsFolder, const QString& section, const QString& key,
                  const QString& value, QString* error) {
    return changeSettings(
        settingsFolder,
        [&](IniDocument& doc) {
            // Replaces the key's value if present, otherwise adds it. The rest of the document is
            // kept.
            doc.set(section, key, value);
            return true;
        },
        true, error);
}

bool DeleteSetting(const QString& settingsFolder, const QString& section, const QString& key,
                   QString* error) {
    return changeSettings(
        settingsFolder,
        [&](IniDocument& doc) {
            // A missing key returns false, so the file is not rewritten and DeleteSetting still
            // reports success.
            if (!doc.hasKey(section, key))
                return false;
            doc.removeKey(section, key);
            return true;
        },
        false, error);
}

bool readLargerLayout(const QString& settingsFolder) {
    // Only an exact "1" counts, so "true" or "2" leave the smaller layout.
    return ReadSetting(settingsFolder, QStringLiteral("WinVista"), QStringLiteral("isVista")) ==
           QLatin1String("1");
}

QString defaultOutputFolder() {
    return QDir(QDir::homePath()).filePath(QStringLiteral("Vellumix"));
}

AppFolders AppFolders::atStart() {
    AppFolders f;
    f.programFolder = vx::programFolder();
    f.SettingsFolder = f.programFolder;
    // This must run before SettingsFolder is switched below. Moving it after setLogPath would read
    // the data folder's settings.ini instead.
    f.largerLayout = readLargerLayout(f.SettingsFolder);
    f.strLogFolder = setLogPath();
    f.SettingsFolder = f.strLogFolder;
    return f;
}

} // namespace vx
