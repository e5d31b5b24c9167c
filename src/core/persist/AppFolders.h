#pragma once

#include <QString>

namespace vx {

// The folders and the one setting the program settles at start, before any window shows.
struct AppFolders {
    QString programFolder;  // the folder of the executable; settings.ini is read there
    QString strLogFolder;   // the data folder (fixed files: notify.wav, the skin, help.html)
    QString SettingsFolder; // the program folder until setLogPath() ran, the data folder after
    bool isVista = false; // layout flag: [WinVista] isVista=1 in the program folder's settings.ini

    // Runs the start-up order: program folder as SettingsFolder, isVista from its
    // settings.ini, then setLogPath() and the data folder as SettingsFolder.
    static AppFolders atStart();
};

// The folder holding the running executable.
QString programFolder();

// The data folder, created when missing (a failure is ignored): $VELLUMIX_DATA_DIR when set,
// otherwise <install prefix>/share/Vellumix.
QString setLogPath();

// The value of key in section of settingsFolder/settings.ini, at most 99 characters, blanks at
// both ends and NUL characters removed. A missing file or key reads as the empty text; no
// message is shown.
QString ReadSetting(const QString& settingsFolder, const QString& section, const QString& key);

// Whether [WinVista] isVista reads exactly "1" in settingsFolder/settings.ini.
bool readIsVista(const QString& settingsFolder);

// The output folder of a new job: "Vellumix" in the user's home folder. Not created here.
QString defaultOutputFolder();

} // namespace vx
