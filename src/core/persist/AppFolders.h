#pragma once

#include <QString>

namespace vx {

// The folders and the one setting the program settles at start, before any window shows.
struct AppFolders {
    QString programFolder;  // the folder of the executable; settings.ini is read there
    QString strLogFolder;   // the data folder (fixed files: notify.wav, the skin, help.html)
    QString SettingsFolder; // the program folder until setLogPath() ran, the data folder after
    // The larger window margins: [WinVista] isVista=1 in the program folder's settings.ini.
    bool largerLayout = false;

    // Runs the start-up order: program folder as SettingsFolder, the layout flag from its
    // settings.ini, then setLogPath() and the data folder as SettingsFolder.
    static AppFolders atStart();
};

// The folder holding the running executable.
QString programFolder();

// The data folder, created when missing (a failure is ignored): $VELLUMIX_DATA_DIR when set,
// otherwise <install prefix>/share/Vellumix.
QString setLogPath();

// The folder of the user's own settings.ini, for what a user chooses in the program (an installed
// program's data folder is not the user's to write): "Vellumix" in the user's configuration
// folder ($XDG_CONFIG_HOME, otherwise ~/.config). Not created here; empty when the system names
// no configuration folder.
QString userSettingsFolder();

// The value of key in section of settingsFolder/settings.ini, at most 99 characters, blanks at
// both ends and NUL characters removed. A missing file or key reads as the empty text; no
// message is shown.
QString ReadSetting(const QString& settingsFolder, const QString& section, const QString& key);

// Sets key in section of settingsFolder/settings.ini, creating the file when it is missing (the
// program's own settings file, unlike a project, need not exist yet); the rest of the file is
// kept as it was. False, with the reason in error, when it could not be written: the file then
// keeps its last content.
bool WriteSetting(const QString& settingsFolder, const QString& section, const QString& key,
                  const QString& value, QString* error = nullptr);
// Removes key from section of settingsFolder/settings.ini. A missing file or key is left as
// it is and counts as done.
bool DeleteSetting(const QString& settingsFolder, const QString& section, const QString& key,
                   QString* error = nullptr);

// Whether [WinVista] isVista reads exactly "1" in settingsFolder/settings.ini.
bool readLargerLayout(const QString& settingsFolder);

// The output folder of a new job: "Vellumix" in the user's home folder. Not created here.
QString defaultOutputFolder();

} // namespace vx
