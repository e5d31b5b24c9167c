#include "ui/main/MainWindow.h"

#include "core/batch/OutputFolder.h"
#include "ui/batch/DesktopActions.h"
#include "ui/batch/ProcessWindow.h"
#include "ui/filters/ChainPreview.h"
#include "ui/filters/FilterStep.h"
#include "ui/main/JobsMenu.h"
#include "ui/main/PhotoDetails.h"
#include "ui/main/PhotoListModel.h"
#include "ui/main/PhotoStep.h"
#include "ui/output/OutputPanels.h"
#include "ui/output/OutputStep.h"
#include "ui/output/RenamePanel.h"
#include "ui/output/ResizePanel.h"
#include "ui/widgets/ChainPreviewZoom.h"
#include "ui/widgets/CommandIds.h"
#include "ui/widgets/Icons.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace vx::ui {

namespace {

// The smallest window; the larger layout adds a margin on the right and at the bottom.
constexpr int minWidth = 800;
constexpr int minHeight = 563;
constexpr int minHeightLarger = 592;
constexpr int largerMargin = 9;

// The product's pages; the help file holds the tutorials.
const QString webSite = QStringLiteral("https://vellumix.example/");

struct StepInfo {
    int command;
    const char* status;
};
const StepInfo stepInfo[] = {
    {cmdStep1, "Step 1. Add Photo for batch processing"},
    {cmdStep2, "Step 2. Add Filters"},
    {cmdStep3, "Step 3. Set Output Settings"},
};

} // namespace

MainWindow::MainWindow(MainWindowSetup setup, QWidget* parent)
    : QMainWindow(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(programIcon());
    model_ = new PhotoListModel(job_, this);
    job_.settings = JobSettings::programStart(setup_.defaultOutputFolder);
    connectDocument();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmMainClient"));
    auto* outer = new QVBoxLayout(central);
    const int m = setup_.largerLayout ? largerMargin : 0;
    outer->setContentsMargins(0, 0, m, m);
    outer->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    auto* strip = new QWidget(central);
    strip->setObjectName(QStringLiteral("PicWizard"));
    strip->setFixedWidth(175);
    strip->setAttribute(Qt::WA_StyledBackground);
    buildWizard(strip);
    body->addWidget(strip);
    auto* stepColumn = new QVBoxLayout;
    stepColumn->setContentsMargins(0, 4, 6, 0);
    stepColumn->addWidget(buildSteps(central));
    body->addLayout(stepColumn, 1);
    outer->addLayout(body, 1);
    outer->addLayout(buildStatusStrip(central));
    setCentralWidget(central);

    buildCommands();
    setMinimumSize(minWidth, setup_.largerLayout ? minHeightLarger : minHeight);
    resize(minimumSize());

    connect(photoStep_, &PhotoStep::processRequested, this, &MainWindow::processPhotos);
    buildFilterStep();

    // Start-up state: the title, step 1.
    updateTitle();
    showStep(1);
}

void MainWindow::connectDocument() {
    const auto photosChanged = [this] { document_.announcePhotosChanged(); };
    connect(model_, &PhotoListModel::rowsInserted, &document_, photosChanged);
    connect(model_, &PhotoListModel::rowsRemoved, &document_, photosChanged);
    connect(model_, &PhotoListModel::modelReset, &document_, photosChanged);
    // New, Open and the command line replace the job here; the panels follow the document.
    connect(this, &MainWindow::jobReplaced, &document_, &JobDocument::announceReplaced);
    connect(&document_, &JobDocument::previewPhotoChanged, this, &MainWindow::previewPhotoChanged);
}

QStackedWidget* MainWindow::buildSteps(QWidget* central) {
    steps_ = new QStackedWidget(central);
    steps_->setObjectName(QStringLiteral("stepPlace"));
    photoStep_ = new PhotoStep(job_, *model_, setup_.dialogs, steps_);
    photoStep_->setUserSettingsFolder(setup_.userSettingsFolder);
    gbFilters_ = new QGroupBox(steps_);
    gbFilters_->setObjectName(QStringLiteral("gbFilters"));
    // Two columns and two rows: the chain list and the rename panel on the left keep their
    // width, the chain preview and the resize panel on the right grow; the bottom row keeps its
    // height and moves down.
    auto* filterGrid = new QGridLayout(gbFilters_);
    filterGrid->setColumnStretch(1, 1);
    filterGrid->setRowStretch(0, 1);
    chainPreviewZoom_ = new ChainPreviewZoom(gbFilters_);
    gbOutput_ = new QGroupBox(steps_);
    gbOutput_->setObjectName(QStringLiteral("gbOutput"));
    new QVBoxLayout(gbOutput_);
    const OutputPanels panels =
        installOutputPanels(document_, setup_.dialogs, gbFilters_, gbOutput_);
    setOutputStepPanel(panels.output);
    placeInFilterStep(panels.rename, FilterStepPlace::Rename);
    placeInFilterStep(panels.resize, FilterStepPlace::Resize);
    steps_->addWidget(photoStep_);
    steps_->addWidget(gbFilters_);
    steps_->addWidget(gbOutput_);
    return steps_;
}

// The step's text, the chain preview's progress, "F1 Help".
QHBoxLayout* MainWindow::buildStatusStrip(QWidget* central) {
    auto* statusStrip = new QHBoxLayout;
    statusStrip->setContentsMargins(5, 3, 6, 3);
    lblStatus_ = new QLabel(central);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    progressBar1_ = new QProgressBar(central);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setTextVisible(false);
    progressBar1_->setMaximumHeight(12);
    progressBar1_->hide();
    lblHelp_ = new QLabel(QStringLiteral("F1 Help"), central);
    lblHelp_->setObjectName(QStringLiteral("lblHelp"));
    statusStrip->addWidget(lblStatus_);
    statusStrip->addWidget(progressBar1_, 1);
    statusStrip->addStretch();
    statusStrip->addWidget(lblHelp_);
    return statusStrip;
}

// The chain list and the chain preview.
void MainWindow::buildFilterStep() {
    auto* chainPreview =
        new ChainPreview(document_, *chainPreviewZoom_, lblStatus_, progressBar1_, this);
    auto* filterStep = new FilterStep(document_, *chainPreview, this);
    placeInFilterStep(filterStep->box(), FilterStepPlace::Settings);
    placeInFilterStep(chainPreview->box(), FilterStepPlace::Preview);
}

MainWindow::~MainWindow() {
    // The views read the job while they are hidden and torn down; they go while it still exists.
    delete takeCentralWidget();
}

void MainWindow::buildWizard(QWidget* strip) {
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(3);

    auto* header = new QWidget(strip);
    header->setObjectName(QStringLiteral("PicWizardSmall"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(25);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 0, 6, 0);
    auto* imgWizard = new QLabel(header);
    imgWizard->setObjectName(QStringLiteral("imgWizard"));
    imgWizard->setPixmap(programPicture(16));
    auto* lblWizard = new QLabel(QStringLiteral("Wizard Steps"), header);
    lblWizard->setObjectName(QStringLiteral("lblWizard"));
    headerLayout->addWidget(imgWizard);
    headerLayout->addWidget(lblWizard, 1);
    layout->addWidget(header);
    layout->addSpacing(2);

    auto button = [&](const char* name, const QString& caption, const QString& tip, int icon) {
        auto* b = new QToolButton(strip);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(tip);
        b->setIcon(iconById(icon, 32));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setFixedSize(163, 67);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(4, 0, 0, 0);
        row->addWidget(b);
        row->addStretch();
        layout->addLayout(row);
        return b;
    };
    cmdPhoto_ = button("cmdPhoto", QStringLiteral("Add Photos"),
                       QStringLiteral("Step 1. Add Photo for batch processing"), iconPhotos);
    cmdFilter_ = button("cmdFilter", QStringLiteral("Add Filters"),
                        QStringLiteral("Step 2. Add Filters"), iconFilters);
    cmdOutput_ = button("cmdOutput", QStringLiteral("Output"),
                        QStringLiteral("Step 3. Set Output Settings"), iconOutput);
    cmdProcess_ = button("cmdProcess", QStringLiteral("Process"), QStringLiteral("Process Photos"),
                         iconProcess);
    layout->addStretch();
    auto* imgLogo = new QLabel(strip);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setText(QStringLiteral("Vellumix <b>Pro</b>"));
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setFixedHeight(43);
    layout->addWidget(imgLogo);

    connect(cmdPhoto_, &QToolButton::clicked, this, [this] { showStep(1); });
    connect(cmdFilter_, &QToolButton::clicked, this, [this] { showStep(2); });
    connect(cmdOutput_, &QToolButton::clicked, this, [this] { showStep(3); });
    connect(cmdProcess_, &QToolButton::clicked, this, &MainWindow::processPhotos);
}

namespace {

// Every command of the menus and the toolbar: its caption, the shorter one on the toolbar, its
// shortcut, and whether it shows a check mark for the current step. Save As is bound
// explicitly: QKeySequence::SaveAs is empty outside GNOME and KDE.
struct Command {
    int id;
    const char* caption;
    const char* toolbarCaption; // nullptr: the caption
    QKeySequence shortcut;
    bool stepMark;
};

// A menu or the toolbar: the command ids in order, 0 for a separator.
struct CommandGroup {
    const char* objectName;
    const char* caption; // nullptr: the toolbar
    std::vector<int> ids;
};

} // namespace

void MainWindow::buildCommands() {
    const Command commands[] = {
        {cmdNew, "&New", nullptr, QKeySequence::New, false},
        {cmdOpen, "&Open...", nullptr, QKeySequence::Open, false},
        {cmdSave, "&Save", nullptr, QKeySequence::Save, false},
        {cmdSaveAs, "Save &As...", nullptr, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), false},
        {cmdExit, "E&xit", nullptr, QKeySequence::Quit, false},
        {cmdStep1, "Step &1. Add Photos", "Photos", QKeySequence(Qt::CTRL | Qt::Key_1), true},
        {cmdStep2, "Step &2. Add Filters", "Filters", QKeySequence(Qt::CTRL | Qt::Key_2), true},
        {cmdStep3, "Step &3. Output", "Output", QKeySequence(Qt::CTRL | Qt::Key_3), true},
        {cmdProcessStep, "&Process", "Process", QKeySequence(), true},
        {cmdProcessNow, "&Process Photos", nullptr, QKeySequence(Qt::Key_F5), false},
        {cmdHelp, "&Help", nullptr, QKeySequence::HelpContents, false},
        {cmdTutorials, "&Tutorials", nullptr, QKeySequence(), false},
        {cmdWebSite, "&Web Site", nullptr, QKeySequence(), false},
        {cmdOpenOutputFolder, "Open &Output Folder", "Output Folder", QKeySequence(), false},
        {cmdAbout, "&About Vellumix Pro...", nullptr, QKeySequence(), false},
    };
    const CommandGroup groups[] = {
        {"mnuFile", "&File", {cmdNew, cmdOpen, cmdSave, cmdSaveAs, 0, cmdExit}},
        {"mnuSteps", "&Steps", {cmdStep1, cmdStep2, cmdStep3, 0, cmdProcessStep}},
        {"mnuProcess", "&Process", {cmdProcessNow, cmdOpenOutputFolder}},
        {"mnuHelp",
         "&Help",
         {cmdHelp, cmdTutorials, cmdWebSite, 0, cmdOpenOutputFolder, 0, cmdAbout}},
        {"tbCommands",
         nullptr,
         {cmdNew, cmdOpen, cmdSave, 0, cmdStep1, cmdStep2, cmdStep3, cmdProcessStep, 0,
          cmdOpenOutputFolder, cmdHelp}},
    };

    for (const Command& c : commands) {
        auto* action = new QAction(iconById(c.id, 16), QString::fromLatin1(c.caption), this);
        action->setObjectName(QStringLiteral("cmd%1").arg(c.id));
        action->setData(c.id);
        action->setShortcut(c.shortcut);
        if (c.toolbarCaption)
            action->setIconText(QString::fromLatin1(c.toolbarCaption));
        // A step's mark follows the current step: runCommand sets every mark, whatever the
        // click toggled.
        action->setCheckable(c.stepMark);
        const int id = c.id;
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        actions_.insert(c.id, action);
    }

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    QToolBar* tools = addToolBar(QStringLiteral("Commands"));
    tools->setMovable(false);
    tools->setIconSize(QSize(16, 16));
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const CommandGroup& group : groups) {
        QWidget* place = tools;
        if (group.caption)
            place = bar->addMenu(QString::fromLatin1(group.caption));
        place->setObjectName(QString::fromLatin1(group.objectName));
        for (int id : group.ids) {
            if (id == 0) {
                auto* separator = new QAction(place);
                separator->setSeparator(true);
                place->addAction(separator);
            } else {
                place->addAction(actions_.value(id));
            }
        }
    }
    // How many photos a run works on at once: a setting of the program, so a menu of its own
    // rather than a command or a control of the job.
    auto* process = bar->findChild<QMenu*>(QStringLiteral("mnuProcess"));
    process->addSeparator();
    process->addMenu(new JobsMenu(setup_.userSettingsFolder, setup_.settingsFolder, process));
}

void MainWindow::runCommand(int id) {
    switch (id) {
    case cmdHelp:
        openHelp(QString());
        break;
    case cmdTutorials:
        openHelp(QStringLiteral("tutorials"));
        break;
    case cmdWebSite:
        DesktopActions::openWithDesktop(webSite);
        break;
    case cmdAbout:
        Q_EMIT aboutRequested();
        break;
    case cmdOpenOutputFolder:
        openOutputFolder();
        break;
    case cmdExit:
        closeFromCode(); // closes at once; the program ends a second later
        break;
    case cmdStep1:
        showStep(1);
        break;
    case cmdStep2:
        showStep(2);
        break;
    case cmdStep3:
        showStep(3);
        break;
    case cmdProcessStep:
    case cmdProcessNow:
        processPhotos();
        break;
    case cmdNew:
        newProject();
        break;
    case cmdOpen:
        openProject();
        break;
    case cmdSave:
        saveProject();
        break;
    case cmdSaveAs:
        saveProjectAs();
        break;
    default:
        break;
    }
}

void MainWindow::setChecked(int step) {
    // step 1..3, or 4 for Process.
    const QToolButton* buttons[] = {cmdPhoto_, cmdFilter_, cmdOutput_, cmdProcess_};
    const int ids[] = {cmdStep1, cmdStep2, cmdStep3, cmdProcessStep};
    for (int i = 0; i < 4; ++i) {
        const_cast<QToolButton*>(buttons[i])->setChecked(i + 1 == step);
        actions_.value(ids[i])->setChecked(i + 1 == step);
    }
}

void MainWindow::showStep(int step) {
    if (step < 1 || step > 3)
        return;
    step_ = step;
    setChecked(step);
    lblStatus_->setText(QString::fromLatin1(stepInfo[step - 1].status));
    steps_->setCurrentIndex(step - 1);
}

void MainWindow::placeInFilterStep(QWidget* panel, FilterStepPlace place) {
    panel->setParent(gbFilters_);
    auto* grid = static_cast<QGridLayout*>(gbFilters_->layout());
    const int row = (place == FilterStepPlace::Rename || place == FilterStepPlace::Resize) ? 1 : 0;
    const int column =
        (place == FilterStepPlace::Preview || place == FilterStepPlace::Resize) ? 1 : 0;
    grid->addWidget(panel, row, column);
}

void MainWindow::setOutputStepPanel(QWidget* panel) {
    panel->setParent(gbOutput_);
    gbOutput_->layout()->addWidget(panel);
}

void MainWindow::processPhotos() {
    if (job_.photos.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, appTitle,
                        QStringLiteral("Please add photo for processing!"), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgNoPhotos"));
        box.exec();
        showStep(1);
        return;
    }
    setChecked(4);
    lblStatus_->setText(QStringLiteral("Process Now"));
    // The output folder is created whatever the source-folder switch says. A failure is said,
    // and the batch goes on: outputs beside their sources need no output folder.
    QString folderError;
    if (!createOutputFolder(job_.settings.txtOutputFolder, &folderError)) {
        QMessageBox box(QMessageBox::Warning, appTitle, folderError, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgOutputFolder"));
        box.exec();
    }

    ProcessWindow window(job_, setup_.settingsFolder, setup_.userSettingsFolder, this);
    window.setStartDelay(processStartDelayMs_);
    if (completionActions_)
        window.setCompletionActions(completionActions_);
    connect(&window, &ProcessWindow::rowStatusChanged, model_, &PhotoListModel::setStatus);
    window.exec();
    Q_EMIT processWindowClosed();
}

void MainWindow::openOutputFolder() {
    const QString folder = job_.settings.txtOutputFolder;
    if (folder.isEmpty())
        return;
    const QFileInfo info(folder);
    if (!info.exists() && !QDir().mkdir(folder))
        return; // one level only: a missing parent ends the command
    DesktopActions::openWithDesktop(folder);
}

void MainWindow::openHelp(const QString& anchor) {
    QString path;
    for (const QString& folder : {setup_.settingsFolder, setup_.programFolder}) {
        const QString candidate = folder + QStringLiteral("/help.html");
        if (!folder.isEmpty() && QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty())
        return;
    QUrl url = QUrl::fromLocalFile(path);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    DesktopActions::openWithDesktop(url.toString());
}

void MainWindow::applySkin() {
    QFile skin(setup_.settingsFolder + QStringLiteral("/Vista.skin"));
    if (skin.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(skin.readAll()));
}

} // namespace vx::ui
