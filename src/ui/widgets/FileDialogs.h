#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vx::ui {

// The file and folder choosers the main window opens. Each returns an empty result when the
// user cancels. The defaults show Qt's dialogs; tests put their own answers in.
struct FileDialogs {
    // "Select Photo(s)": several files.
    std::function<QStringList(QWidget* owner, const QString& title, const QStringList& filters)>
        openPhotos;
    // "Select folder": folders of the file system only.
    std::function<QString(QWidget* owner, const QString& title)> chooseFolder;
    // The project file dialog, as an Open or a Save dialog.
    std::function<QString(QWidget* owner, const QStringList& filters)> openProject;
    std::function<QString(QWidget* owner, const QStringList& filters)> saveProject;

    static FileDialogs standard();
};

} // namespace vx::ui
