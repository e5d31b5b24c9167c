#pragma once

namespace vx::ui {

// The fixed ids of the main window's menu and toolbar commands. Each QAction carries its id in
// data(); executing any of them runs MainWindow::runCommand(id).
enum CommandId : int {
    cmdHelp = 1024,
    cmdTutorials = 1025,
    cmdWebSite = 1027,
    cmdAbout = 1032,
    cmdOpenOutputFolder = 1042,
    cmdExit = 1044,
    cmdStep1 = 1051,
    cmdStep2 = 1052,
    cmdStep3 = 1053,
    cmdProcessStep = 1055,
    cmdProcessNow = 1056,
    cmdNew = 1062,
    cmdOpen = 1063,
    cmdSave = 1064,
    cmdSaveAs = 1065,
};

// The image manager's icon ids of the wizard and list buttons.
enum IconId : int {
    iconOutput = 1010,
    iconProcess = 1011,
    iconPhotos = 1013,
    iconFilters = 1015,
    iconAdd = 1016,
    iconRemove = 1017,
    iconPreviewLeft = 1018,
    iconPreviewRight = 1019,
    iconRenameAdd = 1020,
};

} // namespace vx::ui
