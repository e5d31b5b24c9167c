#include "ui/main/PhotoStep.h"

#include "core/batch/PhotoItem.h"
#include "core/persist/AppFolders.h"
#include "ui/main/PhotoDetails.h"
#include "ui/main/PhotoListModel.h"
#include "ui/main/PhotoListView.h"
#include "ui/widgets/CommandIds.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/PhotoDialogFilter.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPhotoStep, "vellumix.ui.photostep")

namespace vx::ui {

namespace {
// Where the user's settings.ini remembers "Include subfolders".
const QString includeSection = QStringLiteral("AddFolder");
const QString includeKey = QStringLiteral("IncludeSubfolders");
} // namespace

PhotoStep::PhotoStep(Job& job, PhotoListModel& model, const FileDialogs& dialogs, QWidget* parent)
    : QGroupBox(QStringLiteral("Photos"), parent), job_(job), model_(model), dialogs_(dialogs) {
    setObjectName(QStringLiteral("gbPhoto"));
    createControls();
    createMenus();
    connectControls();
    layOut();
}

void PhotoStep::createControls() {
    lvPhoto_ = new PhotoListView(this);
    lvPhoto_->setModel(&model_);
    // Initial widths; the user can resize every column.
    lvPhoto_->header()->resizeSection(PhotoListModel::NameColumn, 128);
    lvPhoto_->header()->resizeSection(PhotoListModel::FormatColumn, 60);
    lvPhoto_->header()->resizeSection(PhotoListModel::StatusColumn, 55);
    lvPhoto_->header()->resizeSection(PhotoListModel::PathColumn, 200);

    details_ = new PhotoDetails(this);

    gbPhotoDetails_ = new QGroupBox(QStringLiteral("Photos"), this);
    gbPhotoDetails_->setObjectName(QStringLiteral("gbPhotoDetails"));
    lblTotal_ = new QLabel(QStringLiteral("Total: 0"), gbPhotoDetails_);
    lblTotal_->setObjectName(QStringLiteral("lblTotal"));
    (new QVBoxLayout(gbPhotoDetails_))->addWidget(lblTotal_);

    auto button = [this](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        return b;
    };
    cmdAdd_ = button("cmdAdd", QStringLiteral("Add"), QStringLiteral("Add Photo(s)"));
    cmdRemove_ = button("cmdRemove", QStringLiteral("Remove"), QStringLiteral("Remove Photo(s)"));
    cmdProcessNow_ =
        button("cmdProcessNow", QStringLiteral("Process"), QStringLiteral("Process Photos"));
    cmdAdd_->setIcon(iconById(iconAdd, 14));
    cmdRemove_->setIcon(iconById(iconRemove, 14));
    cmdProcessNow_->setIcon(iconById(iconProcess, 16));
    for (QPushButton* b : {cmdAdd_, cmdRemove_})
        b->setMinimumWidth(90);
    cmdProcessNow_->setMinimumWidth(105);
}

void PhotoStep::createMenus() {
    // The list's two pop-up menus and the one of its right button.
    auto action = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuADd_ = new QMenu(this);
    mnuADd_->setObjectName(QStringLiteral("mnuADd"));
    QAction* addPhotos = action(mnuADd_, "mnuAddPhoto", QStringLiteral("Add Photo(s)"));
    QAction* addFolder = action(mnuADd_, "mnuAddFolder", QStringLiteral("Add Folder"));
    includeSubfolders_.append(
        action(mnuADd_, "mnuIncludeSubfolders", QStringLiteral("Include subfolders")));
    mnuRemove_ = new QMenu(this);
    mnuRemove_->setObjectName(QStringLiteral("mnuRemove"));
    QAction* remove = action(mnuRemove_, "mnuRemovePhoto", QStringLiteral("Remove"));
    QAction* removeAll = action(mnuRemove_, "mnuRemoveAll", QStringLiteral("Remove All"));
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    lvPhoto_->addAction(remove); // the Delete key in the list
    mnuRightClick_ = new QMenu(this);
    mnuRightClick_->setObjectName(QStringLiteral("mnuRightClick"));
    QAction* rAddPhotos = action(mnuRightClick_, "mnuRAddPhoto", QStringLiteral("Add Photo(s)"));
    QAction* rAddFolder = action(mnuRightClick_, "mnuRAddFolder", QStringLiteral("Add Folder"));
    includeSubfolders_.append(
        action(mnuRightClick_, "mnuRIncludeSubfolders", QStringLiteral("Include subfolders")));
    mnuRightClick_->addSeparator();
    QAction* rRemove =
        action(mnuRightClick_, "mnuRRemove", QStringLiteral("Remove            Del"));
    QAction* rRemoveAll = action(mnuRightClick_, "mnuRRemoveAll", QStringLiteral("Remove All"));
    mnuRightClick_->addSeparator();
    QAction* rProcess = action(mnuRightClick_, "mnuRProcess", QStringLiteral("Process Photo(s)"));

    for (QAction* a : {addPhotos, rAddPhotos})
        connect(a, &QAction::triggered, this, &PhotoStep::addPhotos);
    for (QAction* a : {addFolder, rAddFolder})
        connect(a, &QAction::triggered, this, &PhotoStep::addFolder);
    for (QAction* a : {remove, rRemove})
        connect(a, &QAction::triggered, this, &PhotoStep::removeSelected);
    for (QAction* a : {removeAll, rRemoveAll})
        connect(a, &QAction::triggered, this, &PhotoStep::removeAll);
    connect(rProcess, &QAction::triggered, this, &PhotoStep::processRequested);
    for (QAction* a : includeSubfolders_) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this](bool on) {
            for (QAction* other : includeSubfolders_)
                other->setChecked(on);
            QString error;
            if (!userSettingsFolder_.isEmpty() && QDir().mkpath(userSettingsFolder_) &&
                !WriteSetting(userSettingsFolder_, includeSection, includeKey,
                              on ? QStringLiteral("1") : QStringLiteral("0"), &error))
                qCWarning(lcPhotoStep) << "Include subfolders not remembered:" << error;
        });
    }
}

void PhotoStep::connectControls() {
    connect(cmdProcessNow_, &QPushButton::clicked, this, &PhotoStep::processRequested);
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { mnuADd_->popup(QCursor::pos()); });
    connect(cmdRemove_, &QPushButton::clicked, this, [this] { mnuRemove_->popup(QCursor::pos()); });
    connect(lvPhoto_, &PhotoListView::rightButtonReleased, this,
            [this](const QPoint& at) { mnuRightClick_->popup(at); });
    connect(lvPhoto_, &PhotoListView::filesDropped, this, &PhotoStep::dropFiles);
    connect(lvPhoto_, &PhotoListView::currentRowChanged, this,
            [this](int) { showSelectedPhotoDetails(); });
    connect(lvPhoto_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelectedPhotoDetails(); });
}

void PhotoStep::layOut() {
    // List on the left; the details column (its widths fixed) on the right.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(14);
    grid->addWidget(lvPhoto_, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd_);
    buttons->addWidget(cmdRemove_);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 0);
    auto* column = new QVBoxLayout;
    for (QGroupBox* box : {details_->previewBox(), details_->propertiesBox(), gbPhotoDetails_}) {
        box->setFixedWidth(225);
        column->addWidget(box);
    }
    column->addStretch();
    grid->addLayout(column, 0, 1);
    grid->addWidget(cmdProcessNow_, 1, 1, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
}

bool PhotoStep::acceptsFile(const QString& path) {
    if (!isSupportedPhoto(path))
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

int PhotoStep::addFiles(const QStringList& paths) {
    int added = 0;
    QPointer<QProgressDialog> progress;
    QElapsedTimer clock;
    clock.start();
    qint64 lastYield = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        if (acceptsFile(path)) {
            model_.addRecord(PhotoItem::fromPath(path));
            ++added;
        }
        const qint64 now = clock.elapsed();
        if (now - lastYield < yieldIntervalMs_ && i + 1 < paths.size())
            continue;
        lastYield = now;
        if (!progress && paths.size() >= progressThreshold_ && now >= progressDelayMs_) {
            progress = new QProgressDialog(QStringLiteral("Adding photos..."),
                                           QStringLiteral("Stop"), 0, int(paths.size()), window());
            progress->setObjectName(QStringLiteral("frmAddProgress"));
            progress->setWindowTitle(QStringLiteral("VellumixPro"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
        }
        if (progress) {
            progress->setValue(int(i + 1)); // repaints and takes the Stop click
            if (progress->wasCanceled())
                break;
        } else {
            // No user input runs in the middle of the add.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    delete progress;
    return added;
}

void PhotoStep::afterAdd() {
    updateTotal();
    Q_EMIT photosChanged();
    showSelectedPhotoDetails();
}

void PhotoStep::addPhotos() {
    markModified(); // before the dialog: a cancelled dialog still marks the job changed
    const QStringList files =
        dialogs_.openPhotos(window(), QStringLiteral("Select Photo(s)"), setPhotoDialogFilter());
    if (files.isEmpty())
        return;
    addFiles(files);
    afterAdd();
}

void PhotoStep::setUserSettingsFolder(const QString& folder) {
    userSettingsFolder_ = folder;
    const bool on =
        !folder.isEmpty() && ReadSetting(folder, includeSection, includeKey) == QLatin1String("1");
    for (QAction* a : includeSubfolders_)
        a->setChecked(on);
}

bool PhotoStep::includesSubfolders() const {
    return includeSubfolders_.first()->isChecked();
}

void PhotoStep::addFolder() {
    markModified();
    const QString folder = dialogs_.chooseFolder(window(), QStringLiteral("Select folder"));
    if (folder.isEmpty())
        return;
    // Plain files in name order, no hidden ones; the whole tree when subfolders are included.
    const QStringList paths = folderFiles(folder, includesSubfolders());
    if (paths.isEmpty())
        return;
    addFiles(paths);
    Q_EMIT photosChanged();
    showSelectedPhotoDetails();
    updateTotal();
}

void PhotoStep::dropFiles(const QStringList& paths) {
    addFiles(paths);
    markModified();
    afterAdd();
}

void PhotoStep::removeSelected() {
    markModified();
    if (model_.rowCount() == 1) {
        removeAll();
        return;
    }
    model_.removeRowsAt(lvPhoto_->selectedRowNumbers());
    updateTotal();
    Q_EMIT photosChanged();
    showSelectedPhotoDetails();
}

void PhotoStep::removeAll() {
    model_.removeAll();
    Q_EMIT photosChanged();
    showSelectedPhotoDetails();
    details_->clearDetailsViewer();
    Q_EMIT photosCleared();
    updateTotal();
    markModified();
}

void PhotoStep::refreshAfterLoad() {
    updateTotal();
    Q_EMIT photosChanged();
    showSelectedPhotoDetails();
}

void PhotoStep::showSelectedPhotoDetails() {
    if (model_.rowCount() == 0) {
        details_->showSelectedPhotoDetails(nullptr);
        return;
    }
    const QModelIndex current = lvPhoto_->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    details_->showSelectedPhotoDetails(&job_.photos.at(row));
}

void PhotoStep::updateTotal() {
    lblTotal_->setText(QStringLiteral("Total: %1").arg(model_.rowCount()));
}

} // namespace vx::ui
