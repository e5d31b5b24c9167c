#pragma once

#include "core/batch/Job.h"
#include "ui/widgets/FileDialogs.h"

#include <QGroupBox>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace vx::ui {

class PhotoDetails;
class PhotoListModel;
class PhotoListView;

// Wizard step 1, the group box gbPhoto: the photo list with its add and remove actions, the
// details of the current photo, the total, and the Process button.
class PhotoStep : public QGroupBox {
    Q_OBJECT
public:
    PhotoStep(Job& job, PhotoListModel& model, const FileDialogs& dialogs,
              QWidget* parent = nullptr);

    PhotoListView* list() const { return lvPhoto_; }
    PhotoDetails* details() const { return details_; }

    // The user's actions.
    void addPhotos();
    void addFolder();
    void dropFiles(const QStringList& paths);
    void removeSelected();
    void removeAll();

    // Adds each accepted file (a photo extension and more than 0 bytes) as a row, in order.
    // Long adds show a progress window that can stop them. Returns the number of rows added.
    int addFiles(const QStringList& paths);

    // After the rows changed as a whole (a project was loaded, New): total and details.
    void refreshAfterLoad();
    // Details of the list's current row (the first row when none is current).
    void showSelectedPhotoDetails();
    void updateTotal();

    // The folder of the user's settings.ini, where "Include subfolders" is remembered (empty:
    // not remembered); its stored choice is shown at once.
    void setUserSettingsFolder(const QString& folder);
    bool includesSubfolders() const;

    // When a long add shows its progress window: from this many files, after this long.
    void setProgressThreshold(int files, int delayMs, int yieldIntervalMs = 30) {
        progressThreshold_ = files;
        progressDelayMs_ = delayMs;
        yieldIntervalMs_ = yieldIntervalMs;
    }

    // Whether a file is added to the list: accepted extension and a length above 0.
    static bool acceptsFile(const QString& path);

Q_SIGNALS:
    // The rows changed (added, removed): the chain preview's photo list follows.
    void photosChanged();
    // Remove All ran: viewers of other steps clear themselves.
    void photosCleared();
    void processRequested();

private:
    // The list, the details and the buttons; the list's menus with what their entries do; the
    // buttons and the list's signals; the grid that places them.
    void createControls();
    void createMenus();
    void connectControls();
    void layOut();

    void afterAdd();
    void markModified() { job_.ProjectModified = true; }

    Job& job_;
    PhotoListModel& model_;
    const FileDialogs& dialogs_;
    PhotoListView* lvPhoto_;
    PhotoDetails* details_;
    QGroupBox* gbPhotoDetails_;
    QLabel* lblTotal_;
    QPushButton* cmdAdd_;
    QPushButton* cmdRemove_;
    QPushButton* cmdProcessNow_;
    QMenu* mnuADd_;
    QMenu* mnuRemove_;
    QMenu* mnuRightClick_;
    QList<QAction*> includeSubfolders_; // one in each menu that adds a folder, kept alike
    QString userSettingsFolder_;
    int progressThreshold_ = 200; // below this an add ends too soon to need a progress window
    int progressDelayMs_ = 400;
    // Repaint a few dozen times a second, so that rows appear as they are added without a
    // repaint per file slowing a long add down.
    int yieldIntervalMs_ = 30;
};

} // namespace vx::ui
