/*
 * Binds the Rename box to the job's settings: the rename mode, a name template with a token menu,
 * a case option and a one-line preview of the output name. User edits go through edit_ with core
 * setters. showSettings copies the settings back, enables the template controls only when the mode
 * is not 0, refreshes any option windows already created and rebuilds the preview. The preview
 * joins the template, indexSuffix for the photo's place in the job, and the extension of the
 * output format.
 */
#include "ui/output/RenamePanel.h"

#include "core/batch/OutputFormats.h"
#include "core/batch/OutputNaming.h"
#include "core/batch/SettingsChanges.h"
#include "core/common/PathParts.h"
#include "ui/document/JobDocument.h"
#include "ui/output/CharacterFilter.h"
#include "ui/output/CounterDialog.h"
#include "ui/output/DateDialog.h"
#include "ui/output/QuietSet.h"
#include "ui/output/TimeDialog.h"
#include "ui/widgets/CommandIds.h"
#include "ui/widgets/Icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace vx::ui {

namespace {
using S = JobSettings;
// This is the most characters the template box accepts from typing.
constexpr int templateLength = 120;
// With this many "[" and "]" each, the template takes no more tokens.
constexpr int bracketLimit = 5;
} // namespace

// connectControls needs both the controls and the menu, and showSettings dereferences every
// control, so it comes last. The three option-window pointers start null and are skipped there.
RenamePanel::RenamePanel(JobDocument& document, QWidget* parent)
    : QGroupBox(QStringLiteral("Rename"), parent), document_(document),
      edit_(document.job(), [this] { showSettings(); }) {
    setObjectName(QStringLiteral("gbRename"));
    createControls();
    createTokenMenu();
    connectControls();
    showSettings();
}

RenamePanel::~RenamePanel() = default;

void RenamePanel::createControls() {
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);

    cboRename_ = new QComboBox(this);
    cboRename_->setObjectName(QStringLiteral("cboRename"));
    cboRename_->addItems(listEntriesOf(&S::cboRename));
    txtCustomName_ = new QLineEdit(this);
    txtCustomName_->setObjectName(QStringLiteral("txtCustomName"));
    txtCustomName_->setMaxLength(templateLength);
    txtCustomName_->setValidator(CharacterFilter::nameTemplate(txtCustomName_));
    cmdRenameAdd_ = new QToolButton(this);
    cmdRenameAdd_->setObjectName(QStringLiteral("cmdRenameAdd"));
    cmdRenameAdd_->setIcon(iconById(iconRenameAdd, 16));
    chkCases_ = new QCheckBox(QStringLiteral("Change cases to:"), this);
    chkCases_->setObjectName(QStringLiteral("chkCases"));
    cboCases_ = new QComboBox(this);
    cboCases_->setObjectName(QStringLiteral("cboCases"));
    cboCases_->addItems(listEntriesOf(&S::cboCases));
    auto* lblOutputname = new QLabel(QStringLiteral("Output name:"), this);
    lblOutputname->setObjectName(QStringLiteral("lblOutputname"));
    lblPreviewRename_ = new QLabel(this);
    lblPreviewRename_->setObjectName(QStringLiteral("lblPreviewRename"));
    lblPreviewRename_->setTextFormat(Qt::PlainText);
    lblPreviewRename_->setMinimumWidth(1); // a long name is cut, never widens the column

    grid->addWidget(cboRename_, 0, 0, 1, 3);
    grid->addWidget(txtCustomName_, 1, 0, 1, 2);
    grid->addWidget(cmdRenameAdd_, 1, 2);
    grid->addWidget(chkCases_, 2, 0);
    grid->addWidget(cboCases_, 2, 1, 1, 2);
    grid->addWidget(lblOutputname, 3, 0);
    grid->addWidget(lblPreviewRename_, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    // The empty fifth row takes the spare height, which keeps the other rows at the top.
    grid->setRowStretch(4, 1);
}

void RenamePanel::createTokenMenu() {
    mnuRename_ = new QMenu(this);
    mnuRename_->setObjectName(QStringLiteral("mnuRename"));
    // Each entry appends its token at the end of the template; the counter, date and time
    // entries only after their option window ended with OK.
    const struct {
        const char* name;
        const char* caption;
        const char* token;
        // This member returns the entry's option window; it is null for entries that need none.
        OptionDialog* (RenamePanel::*options)();
    } entries[] = {
        {"mnuOriginal", "Original Name", "[OriginalName]", nullptr},
        {"mnuExtension", "Original Extension", "[Extension]", nullptr},
        {"mnuCounter", "Counter", "[Counter]", &RenamePanel::counterOptions},
        {"mnuDate", "Date", "[Date]", &RenamePanel::dateOptions},
        {"mnuTime", "Time", "[Time]", &RenamePanel::timeOptions},
        {"mnuCamera", "Camera", "[Camera]", nullptr},
        {"mnuFolder", "Folder", "[Folder]", nullptr},
    };
    for (const auto& e : entries) {
        QAction* a = mnuRename_->addAction(QString::fromLatin1(e.caption));
        a->setObjectName(QString::fromLatin1(e.name));
        connect(a, &QAction::triggered, this,
                [this, token = QString::fromLatin1(e.token), options = e.options] {
                    // Calling the member creates the option window on its first use.
                    if (options && !askOptions((this->*options)()))
                        return;
                    appendToken(token);
                });
    }
}

void RenamePanel::connectControls() {
    connect(cboRename_, &QComboBox::currentIndexChanged, this,
            [this](int position) { edit_([&](S& s) { return setCboRename(s, position); }); });
    // textEdited is used rather than textChanged because quiet::set does not block a QLineEdit's
    // signals. setText does not emit textEdited, so showing the settings never writes them back.
    connect(txtCustomName_, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit_([&](S& s) { return setText(s, &S::txtCustomName, text); });
    });
    connect(chkCases_, &QCheckBox::clicked, this,
            [this](bool on) { edit_([&](S& s) { return setCheckBox(s, &S::chkCases, on); }); });
    connect(cboCases_, &QComboBox::currentIndexChanged, this, [this](int position) {
        edit_([&](S& s) { return setListPosition(s, &S::cboCases, position); });
    });
    // The menu is prepared just before it opens, so its entries match the template as it is now.
    connect(cmdRenameAdd_, &QToolButton::clicked, this, [this] {
        prepareTokenMenu();
        mnuRename_->exec(QCursor::pos());
    });
}

void RenamePanel::showSettings() {
    const JobSettings& s = edit_.settings();
    quiet::set(cboRename_, s.cboRename);
    quiet::set(txtCustomName_, s.txtCustomName);
    quiet::set(chkCases_, s.chkCases);
    quiet::set(cboCases_, s.cboCases);
    // Mode 0 keeps the source's own name, so the template, the token button and the case controls
    // are disabled in that mode.
    const bool custom = s.cboRename != 0;
    for (QWidget* w : {static_cast<QWidget*>(txtCustomName_), static_cast<QWidget*>(cmdRenameAdd_),
                       static_cast<QWidget*>(chkCases_), static_cast<QWidget*>(cboCases_)})
        w->setEnabled(custom);
    // The option windows show the job's options too (a loaded project replaces them).
    for (OptionDialog* d :
         {static_cast<OptionDialog*>(frmCounter_), static_cast<OptionDialog*>(frmDate_),
          static_cast<OptionDialog*>(frmTime_)}) {
        // Only option windows that have already been created are refreshed.
        if (d)
            d->showSettings();
    }
    updatePreview();
}

void RenamePanel::updatePreview() {
    UpdateRenamePreview(document_.previewPhoto());
}

void RenamePanel::UpdateRenamePreview(const QString& photo) {
    const JobSettings& s = edit_.settings();
    const QList<PhotoItem>& photos = edit_.job().photos;
    // The chain preview's photo, or the job's first photo while none is chosen.
    QString path = photo;
    int position = -1;
    for (int i = 0; i < photos.size() && position < 0; ++i) {
        if (photos[i].Path == path)
            position = i;
    }
    // With no photo chosen, the first photo stands in at position 0. When the job is also empty,
    // the path stays empty and mode 0 shows only the extension.
    if (path.isEmpty() && !photos.isEmpty()) {
        path = photos.first().Path;
        position = 0;
    }
    const QString extension = getOutputExtension(s.cboPhotoFormat);
    QString preview = (path.isEmpty() ? QString() : FilePart(path, 1)) + extension;
    if (s.cboRename != 0) {
        const QString& t = s.txtCustomName;
        // indexSuffix receives the one-based place of the photo: the third photo gives 3, and a
        // photo not in the list gives 0.
        preview = t + indexSuffix(t, position + 1) + extension;
        if (s.chkCases)
            preview = s.cboCases == 1 ? preview.toUpper() : preview.toLower();
    }
    lblPreviewRename_->setText(preview);
}

void RenamePanel::prepareTokenMenu() {
    const QString& t = edit_.settings().txtCustomName;
    // Both counts must reach the limit; with 5 "[" and 4 "]" the menu stays enabled. A full
    // template disables every entry, including those without options.
    const bool full = t.count(u'[') >= bracketLimit && t.count(u']') >= bracketLimit;
    for (QAction* a : mnuRename_->actions())
        a->setEnabled(!full);
}

void RenamePanel::appendToken(const QString& token) {
    // The token goes at the end of the stored template, wherever the cursor is in the box.
    edit_([&](S& s) { return setText(s, &S::txtCustomName, s.txtCustomName + token); });
}

bool RenamePanel::askOptions(OptionDialog* dialog) {
    dialog->exec();
    // exec's own result is ignored; only the window's strResponse text decides the outcome.
    return dialog->strResponse() == QLatin1String("OK");
}

CounterDialog* RenamePanel::counterDialog() {
    // The window is created once with the job and the top window, then reused; from then on
    // showSettings refreshes it.
    if (!frmCounter_)
        frmCounter_ = new CounterDialog(edit_.job(), window());
    return frmCounter_;
}

DateDialog* RenamePanel::dateDialog() {
    if (!frmDate_)
        frmDate_ = new DateDialog(edit_.job(), window());
    return frmDate_;
}

// These three return the base type, so every option entry fits the one member-pointer type of the
// menu table.
OptionDialog* RenamePanel::counterOptions() {
    return counterDialog();
}
OptionDialog* RenamePanel::dateOptions() {
    return dateDialog();
}
OptionDialog* RenamePanel::timeOptions() {
    return timeDialog();
}

TimeDialog* RenamePanel::timeDialog() {
    if (!frmTime_)
        frmTime_ = new TimeDialog(edit_.job(), window());
    return frmTime_;
}

} // namespace vx::ui
