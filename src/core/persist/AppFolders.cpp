#include "core/persist/AppFolders.h"

#include "core/persist/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFolders, "vellumix.persist.folders")

namespace vx {

namespace {

// ReadSetting's read buffer: 99 characters and the terminator.
constexpr int settingBufferChars = 100;

} // namespace

QString programFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString setLogPath() {
    QString folder = qEnvironmentVariable("VELLUMIX_DATA_DIR");
    if (folder.isEmpty()) {
        // An installed program finds its data beside itself, wherever the tree was installed
        // (a prefix chosen at install time, a relocated package); otherwise the configured
        // place.
        const QString beside =
            QDir(programFolder()).absoluteFilePath(QStringLiteral(VELLUMIX_DATA_RELATIVE_DIR));
        folder = QFileInfo(beside).isDir() ? QDir::cleanPath(beside)
                                           : QStringLiteral(VELLUMIX_DATA_INSTALL_DIR);
    }
    if (!QDir().mkpath(folder))
        qCDebug(lcFolders) << "cannot create the data folder" << folder;
    return folder;
}

QString ReadSetting(const QString& settingsFolder, const QString& section, const QString& key) {
    QString value = readProfileString(QDir(settingsFolder).filePath(QStringLiteral("settings.ini")),
                                      section, key, settingBufferChars);
    value.remove(QChar(u'\0'));
    return value.trimmed();
}

bool readIsVista(const QString& settingsFolder) {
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
    f.isVista = readIsVista(f.SettingsFolder);
    f.strLogFolder = setLogPath();
    f.SettingsFolder = f.strLogFolder;
    return f;
}

} // namespace vx
