#include "ui/main/JobsMenu.h"

#include "core/persist/JobsSetting.h"

#include <QActionGroup>
#include <QDir>
#include <QMessageBox>

namespace vx::ui {

namespace {

const int listed[] = {1, 2, 3, 4, 6, 8, 12, 16};

QString autoCaption() {
    const int cores = processorCores();
    return cores == 1 ? QStringLiteral("&Automatic (1 core)")
                      : QStringLiteral("&Automatic (%1 cores)").arg(cores);
}

} // namespace

JobsMenu::JobsMenu(QString userSettingsFolder, QString settingsFolder, QWidget* parent)
    : QMenu(QStringLiteral("Photos at &Once"), parent),
      userSettingsFolder_(std::move(userSettingsFolder)),
      settingsFolder_(std::move(settingsFolder)), group_(new QActionGroup(this)) {
    setObjectName(QStringLiteral("mnuJobs"));
    group_->setExclusive(true);
    addChoice(jobsAutomatic, autoCaption())->setObjectName(QStringLiteral("mnuJobsAuto"));
    addSeparator();
    for (int jobs : listed)
        addChoice(jobs, QString::number(jobs));
    other_ = addChoice(jobsAutomatic, QString());
    other_->setObjectName(QStringLiteral("mnuJobsOther"));
    other_->setVisible(false);
    connect(this, &QMenu::aboutToShow, this, &JobsMenu::showStored);
    showStored();
}

QAction* JobsMenu::addChoice(int jobs, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QStringLiteral("mnuJobs%1").arg(jobs));
    action->setCheckable(true);
    action->setData(jobs);
    group_->addAction(action);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, action] { choose(action->data().toInt()); });
    return action;
}

void JobsMenu::showStored() {
    const int stored = readJobsSetting(userSettingsFolder_, settingsFolder_);
    QAction* match = nullptr;
    QAction* after = nullptr; // the first listed item above the stored value
    for (QAction* action : group_->actions()) {
        if (action == other_)
            continue;
        const int jobs = action->data().toInt();
        if (jobs == stored)
            match = action;
        else if (!after && jobs > stored && jobs != jobsAutomatic)
            after = action;
    }
    other_->setVisible(!match);
    if (!match) {
        other_->setText(QString::number(stored));
        other_->setData(stored);
        removeAction(other_);
        insertAction(after, other_); // null: at the end
        match = other_;
    }
    match->setChecked(true);
}

void JobsMenu::choose(int jobs) {
    QString error;
    if (!writeJobsSetting(userSettingsFolder_, jobs, &error)) {
        // A configuration folder that cannot be written (taken by a file, read-only): say so
        // rather than let the check mark fall back without a word.
        QWidget* owner = parentWidget();
        while (qobject_cast<QMenu*>(owner))
            owner = owner->parentWidget();
        QMessageBox box(
            QMessageBox::Warning, QStringLiteral("VellumixPro"),
            QStringLiteral("Photos at Once could not be saved in %1: %2")
                .arg(QDir::toNativeSeparators(
                         QDir(userSettingsFolder_).filePath(QStringLiteral("settings.ini"))),
                     error),
            QMessageBox::Ok, owner ? owner->window() : nullptr);
        box.setObjectName(QStringLiteral("msgJobsNotSaved"));
        box.exec();
    }
    showStored();
}

} // namespace vx::ui
