// The project commands of the main window (New, Open, Save, Save As, the command line) and
// its close sequence.

#include "core/common/PathParts.h"
#include "core/persist/ProjectFile.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenProgressDialog.h"
#include "ui/main/PhotoDetails.h"
#include "ui/main/PhotoListModel.h"
#include "ui/main/PhotoStep.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>

namespace vx::ui {

Q_LOGGING_CATEGORY(lcProject, "vellumix.ui.project")

namespace {

QStringList projectFilters() {
    return {QStringLiteral("Vellumix Project (*.vlmx)")};
}

// The message for photos a load left out: the count and the first few paths in the text, every
// path in the details, so that a long list stays readable.
void tellPhotosLeftOut(QWidget* owner, const QStringList& paths) {
    constexpr qsizetype shown = 10;
    QString text =
        paths.size() == 1
            ? QStringLiteral("1 photo of the project was not found and was left out:")
            : QStringLiteral("%1 photos of the project were not found and were left out:")
                  .arg(paths.size());
    text += u'\n' + paths.first(std::min(shown, paths.size())).join(u'\n');
    if (paths.size() > shown)
        text += QStringLiteral("\n... and %1 more (see Show Details).").arg(paths.size() - shown);
    QMessageBox box(QMessageBox::Warning, MainWindow::appTitle, text, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("msgPhotosLeftOut"));
    if (paths.size() > shown)
        box.setDetailedText(paths.join(u'\n'));
    box.exec();
}

} // namespace

void MainWindow::updateTitle() {
    if (job_.isNamedProject())
        setWindowTitle(productName + QStringLiteral(" - ") + GetFileName(job_.ProjectPath));
    else
        setWindowTitle(productName);
}

MainWindow::SaveAnswer MainWindow::askToSave() {
    const QString name =
        job_.isNamedProject() ? GetFileName(job_.ProjectPath) : Job::untitledProject;
    QMessageBox box(QMessageBox::NoIcon, appTitle,
                    QStringLiteral("Save changes to ") + name + QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("msgSaveChanges"));
    box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes)
        return SaveAnswer::Saved;
    if (answer == QMessageBox::No)
        return SaveAnswer::Discarded;
    return SaveAnswer::Cancelled;
}

bool MainWindow::saveTo(const QString& path) {
    const ProjectSaveResult result = SaveProject(job_, path);
    lastSaveFailed_ = !result;
    if (!result) {
        // A failed save is said, and the job stays marked as changed: nothing may be lost
        // silently.
        qCWarning(lcProject) << "save failed" << path << result.error;
        QMessageBox box(
            QMessageBox::Warning, appTitle,
            QStringLiteral("The project could not be saved to %1.\n%2").arg(path, result.error),
            QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgSaveFailed"));
        box.exec();
        return false;
    }
    return true;
}

void MainWindow::newProject() {
    QMessageBox box(QMessageBox::Question, appTitle,
                    QStringLiteral("All current settings will be discarded. Continue?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("msgNewProject"));
    if (box.exec() != QMessageBox::Yes)
        return;
    showStep(1);
    photoStep_->removeAll();
    model_->changeWholeJob([this] { NewProject(job_, setup_.defaultOutputFolder); });
    photoStep_->refreshAfterLoad();
    updateTitle();
    Q_EMIT jobReplaced();
}

void MainWindow::openProject() {
    if (job_.ProjectModified) {
        switch (askToSave()) {
        case SaveAnswer::Cancelled:
            return;
        case SaveAnswer::Saved: {
            // The user may cancel Save As in turn and Open goes on; a save that failed stops
            // here, so that the changes are not thrown away by the project being opened.
            const bool failed = job_.isNamedProject() ? !saveTo(job_.ProjectPath)
                                                      : (!saveProjectAs() && lastSaveFailed_);
            if (failed)
                return;
            break;
        }
        case SaveAnswer::Discarded:
            break;
        }
    }
    const QString path = setup_.dialogs.openProject(this, projectFilters());
    if (path.isEmpty())
        return;
    loadProjectWithProgress(path);
}

void MainWindow::saveProject() {
    if (job_.isNamedProject())
        saveTo(job_.ProjectPath);
    else
        saveProjectAs();
}

bool MainWindow::saveProjectAs() {
    lastSaveFailed_ = false;
    const QString path = setup_.dialogs.saveProject(this, projectFilters());
    if (path.isEmpty())
        return false;
    if (!saveTo(path))
        return false;
    job_.ProjectPath = path;
    updateTitle();
    job_.ProjectModified = false;
    return true;
}

void MainWindow::openCommandLineProject(const QString& text) {
    QString path = text;
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    if (path.isEmpty() || !path.endsWith(QStringLiteral(".vlmx"), Qt::CaseInsensitive))
        return;
    loadProjectWithProgress(path);
}

void MainWindow::loadProjectWithProgress(const QString& path) {
    // The list and the viewers let go of the old photos first.
    photoStep_->removeAll();
    OpenProgressDialog progress(this);
    progress.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The core's openProject fills a working copy (the job's settings, no photos or filters)
    // that replaces the job in one step, so that the list never shows rows the model has not
    // announced. What a stopped load applied stays.
    Job loading = job_;
    bool missingReported = false;
    ProjectLoadHooks hooks;
    hooks.progress = [&progress](int percent) {
        progress.setProgress(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.afterEntry = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    hooks.onMissingFile = [this, &missingReported](const QString& title, const QString& text) {
        if (missingReported)
            return; // once per load, not once per key
        missingReported = true;
        QMessageBox box(QMessageBox::Warning, title.isEmpty() ? appTitle : title, text,
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgMissingProject"));
        box.exec();
    };
    const ProjectLoadResult result = vx::openProject(loading, path, hooks);
    if (!result.complete())
        qCWarning(lcProject).noquote() << result.describe(loading.ProjectPath);
    model_->changeWholeJob([this, &loading] { job_ = std::move(loading); });
    progress.close();
    updateTitle();
    photoStep_->refreshAfterLoad();
    Q_EMIT jobReplaced();
    if (!result.photosLeftOut.isEmpty())
        tellPhotosLeftOut(this, result.photosLeftOut);
}

void MainWindow::closeFromCode() {
    closingFromCode_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const bool fromCloseBox = !closingFromCode_;
    closingFromCode_ = false;
    if (job_.isNamedProject() && job_.ProjectModified) {
        switch (askToSave()) {
        case SaveAnswer::Cancelled:
            event->ignore();
            return;
        case SaveAnswer::Saved:
            if (!saveTo(job_.ProjectPath)) {
                event->ignore(); // keep the window and the changes when the save failed
                return;
            }
            break;
        case SaveAnswer::Discarded:
            break;
        }
    }
    if (fromCloseBox) {
        job_.ProjectModified = false;
        event->ignore();
    } else {
        event->accept();
    }
    if (!shutdownStarted_) {
        shutdownStarted_ = true;
        photoStep_->details()->clearDetailsViewer();
        Q_EMIT shutdownRequested();
    }
}

} // namespace vx::ui
