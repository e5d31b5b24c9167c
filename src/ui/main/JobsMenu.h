#pragma once

#include <QMenu>

class QActionGroup;

namespace vx::ui {

// "Photos at Once" (mnuJobs) in the Process menu: the program setting [Batch] Jobs of the data
// folder's settings.ini, as exclusive choices "Automatic" (mnuJobsAuto) and 1 to 16 (mnuJobs1,
// mnuJobs2, ...). It belongs to the program, not to the job: choosing never marks the project
// modified and never goes into a project file. The batch window reads it when a run starts.
class JobsMenu : public QMenu {
    Q_OBJECT
public:
    JobsMenu(QString settingsFolder, QWidget* parent);

    // Checks the item of the stored value; runs each time the menu opens, so a value written by
    // hand shows. One that is none of the list's (5, 40) gets an item of its own, in order.
    void showStored();

private:
    void choose(int jobs);
    QAction* addChoice(int jobs, const QString& caption);

    QString settingsFolder_;
    QActionGroup* group_;
    QAction* other_; // the stored value when the list has no item for it
};

} // namespace vx::ui
