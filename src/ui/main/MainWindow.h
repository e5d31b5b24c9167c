#pragma once

#include "core/batch/BatchObserver.h"
#include "core/batch/Job.h"
#include "ui/document/JobDocument.h"
#include "ui/widgets/FileDialogs.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vx::ui {

class ChainPreviewZoom;
class PhotoListModel;
class PhotoStep;

// What the main window is set up with at start.
struct MainWindowSetup {
    QString programFolder;       // help.html is looked up here first
    QString settingsFolder;      // the data folder: the skin, notify.wav, help.html
    QString userSettingsFolder;  // the user's settings.ini (Photos at Once); empty: none
    bool largerLayout = false;   // the larger layout margins and minimum height
    QString defaultOutputFolder; // of a new job
    FileDialogs dialogs = FileDialogs::standard();
};

// frmMain: the wizard strip, the three step panels (photos, filters, output), the status
// strip, the menus and toolbar with their command ids, the project commands and the close
// sequence. It owns the job document of the program run; every panel edits the job through it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString productName = QStringLiteral("Vellumix Pro");
    static inline const QString appTitle = QStringLiteral("VellumixPro");

    explicit MainWindow(MainWindowSetup setup, QWidget* parent = nullptr);
    ~MainWindow() override;

    Job& job() { return job_; }
    JobDocument& document() { return document_; }
    PhotoListModel& photoModel() { return *model_; }
    PhotoStep* photoStep() const { return photoStep_; }
    const MainWindowSetup& setup() const { return setup_; }

    // The places of wizard steps 2 and 3: the group boxes gbFilters and gbOutput. The filter
    // step is a grid of four panels (chain list, chain preview, rename, resize); the output
    // step is a vertical layout.
    enum class FilterStepPlace { Settings, Preview, Rename, Resize };
    QGroupBox* filterStepPlace() const { return gbFilters_; }
    QGroupBox* outputStepPlace() const { return gbOutput_; }
    void placeInFilterStep(QWidget* panel, FilterStepPlace place);
    void setOutputStepPanel(QWidget* panel);

    // The photo chosen in the chain preview (cboPhotoPreview): the photo the rename preview
    // and the filter editor show. "" when there is none.
    QString previewPhoto() const { return document_.previewPhoto(); }
    // The chain preview's viewer PhotoViewer2 with its zoom menu, for the filter step to place.
    ChainPreviewZoom* chainPreviewZoom() const { return chainPreviewZoom_; }
    // The status strip's progress bar ProgressBar1 (hidden until a chain preview runs).
    QProgressBar* statusProgressBar() const { return progressBar1_; }

    // Runs the command of a menu or toolbar id; any other id does nothing.
    void runCommand(int id);
    QAction* commandAction(int id) const { return actions_.value(id); }

    // Wizard steps and the Process action.
    void showStep(int step); // 1, 2 or 3
    int currentStep() const { return step_; }
    void processPhotos();

    // Project commands.
    void newProject();
    void openProject();
    void saveProject();
    bool saveProjectAs();
    void openCommandLineProject(const QString& text);
    void updateTitle();

    // Applies the skin (a Qt style sheet) found in the settings folder, if any.
    void applySkin();

    // How long a batch window shows before its run starts; tests shorten it.
    void setProcessStartDelay(int ms) { processStartDelayMs_ = ms; }
    // Who performs a completed run's actions (default: the desktop). Not owned.
    void setCompletionActions(BatchCompletionActions* actions) { completionActions_ = actions; }

    // The close the shutdown timer makes: no prompt, no refusal.
    void closeFromCode();

Q_SIGNALS:
    // The close sequence ran its clean-up: the shutdown timer ends the program a second later.
    void shutdownRequested();
    void aboutRequested();
    // The job was replaced as a whole (New, Open, the command line): the document tells the
    // panels, which show it again.
    void jobReplaced();
    // A batch window finished and was closed.
    void processWindowClosed();
    // The chain preview's photo changed.
    void previewPhotoChanged(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class SaveAnswer { Saved, Discarded, Cancelled };
    SaveAnswer askToSave();
    bool saveTo(const QString& path);
    void loadProjectWithProgress(const QString& path);
    void connectDocument();
    void buildWizard(QWidget* strip);
    QStackedWidget* buildSteps(QWidget* central);
    QHBoxLayout* buildStatusStrip(QWidget* central);
    void buildFilterStep();
    void buildCommands();
    void openOutputFolder();
    void openHelp(const QString& anchor);
    void setChecked(int step);

    MainWindowSetup setup_;
    JobDocument document_;
    Job& job_ = document_.job();
    PhotoListModel* model_;
    PhotoStep* photoStep_;
    ChainPreviewZoom* chainPreviewZoom_;
    QGroupBox* gbFilters_;
    QGroupBox* gbOutput_;
    QStackedWidget* steps_;
    QToolButton* cmdPhoto_;
    QToolButton* cmdFilter_;
    QToolButton* cmdOutput_;
    QToolButton* cmdProcess_;
    QLabel* lblStatus_;
    QProgressBar* progressBar1_;
    QLabel* lblHelp_;
    QHash<int, QAction*> actions_;
    int step_ = 1;
    int processStartDelayMs_ = 1000;
    BatchCompletionActions* completionActions_ = nullptr;
    bool closingFromCode_ = false;
    bool lastSaveFailed_ = false; // the last save was tried and could not write the file
    bool shutdownStarted_ = false;
};

} // namespace vx::ui
