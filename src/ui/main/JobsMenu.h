#pragma once

#include <QMenu>

class QActionGroup;

namespace vx::ui {

// "Photos at Once" (mnuJobs) in the Process menu: the program setting [Batch] Jobs, as the user's
// settings.ini has it or else the data folder's (the default for all users), as exclusive choices
// "Automatic" (mnuJobsAuto) and 1 to 16 (mnuJobs1, mnuJobs2, ...). It belongs to the program, not
// to the job: choosing never marks the project modified and never goes into a project file; it is
// written to the user's settings.ini only. The batch window reads it when a run starts.
class JobsMenu : public QMenu {
    Q_OBJECT
public:
    JobsMenu(QString userSettingsFolder, QString settingsFolder, QWidget* parent);

    // Checks the item of the stored value; runs each time the menu opens, so a value written by
    // hand shows. One that is none of the list's (5, 40) gets an item of its own, in order.
    void showStored();

private:
    void choose(int jobs);
    QAction* addChoice(int jobs, const QString& caption);

    QString userSettingsFolder_; // written to, and read first
    QString settingsFolder_;     // the data folder: read when the user's file has no value
    QActionGroup* group_;
    QAction* other_; // the stored value when the list has no item for it
};

} // namespace vx::ui
