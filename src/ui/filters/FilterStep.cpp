/*
 * Keeps the list on the left of the filter step in step with the job's filter chain. Rows and
 * chain entries share their indices: refreshFromJob rebuilds the list from the chain, and append
 * and remove change both in the same call. Every path that edits the chain marks the job modified
 * and asks the chain preview to rebuild. New filters come in through the pop-up menu: Add pops it
 * up, and the chosen item's name opens the editor dialog. filling_ and isSkip keep check-mark
 * signals raised by programmatic changes from being taken as user edits.
 */
#include "ui/filters/FilterStep.h"

#include "ui/document/JobDocument.h"
#include "ui/filters/ChainPreview.h"
#include "ui/filters/FilterEditorDialog.h"
#include "ui/filters/FilterMenu.h"
#include "ui/widgets/CommandIds.h"
#include "ui/widgets/Icons.h"

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>

namespace vx::ui {

FilterStep::FilterStep(JobDocument& document, ChainPreview& preview, QWidget* window)
    : QObject(window), document_(document), window_(window), preview_(preview) {
    box_ = new QGroupBox(QStringLiteral("Filters"));
    box_->setObjectName(QStringLiteral("gbFilterSettings"));
    // The left column keeps its width (shared with the rename panel below); the preview grows.
    box_->setMinimumWidth(240);

    lstFilter_ = new QListWidget(box_);
    lstFilter_->setObjectName(QStringLiteral("lstFilter"));
    lstFilter_->setSelectionMode(QAbstractItemView::SingleSelection);

    // Makes one 16-pixel tool button inside the box with the given object name, tool tip and icon.
    auto button = [&](const char* name, const char* tip, const QIcon& icon) {
        auto* b = new QToolButton(box_);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        return b;
    };
    cmdAddFilter_ = button("cmdAddFilter", "Add Filter", iconById(iconAdd, 16));
    cmdEditFilter_ = button("cmdEditFilter", "Edit Filter", iconById(iconFilters, 16));
    cmdRemoveFilter_ = button("cmdRemoveFilter", "Remove Filter", iconById(iconRemove, 16));

    auto* layout = new QVBoxLayout(box_);
    layout->addWidget(lstFilter_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAddFilter_);
    buttons->addWidget(cmdEditFilter_);
    buttons->addWidget(cmdRemoveFilter_);
    buttons->addStretch();
    layout->addLayout(buttons);

    menu_ = new FilterMenu(box_);

    connect(cmdAddFilter_, &QToolButton::clicked, this, &FilterStep::addFilterPressed);
    connect(cmdEditFilter_, &QToolButton::clicked, this, &FilterStep::editSelectedFilter);
    connect(cmdRemoveFilter_, &QToolButton::clicked, this, &FilterStep::removeSelectedFilter);
    connect(lstFilter_, &QListWidget::itemChanged, this, &FilterStep::checkMarkChanged);
    connect(menu_, &FilterMenu::filterChosen, this, &FilterStep::openFilterEditor);
    // Opening or creating a job replaces the chain, so the list is rebuilt from the new one.
    connect(&document, &JobDocument::jobReplaced, this, &FilterStep::refreshFromJob);
    refreshFromJob();
}

void FilterStep::markModified() {
    document_.setModified();
}

int FilterStep::selectedRow() const {
    const QList<QListWidgetItem*> selected = lstFilter_->selectedItems();
    // Gives -1 when nothing is selected. Callers check that row against the chain size before
    // using it.
    return selected.isEmpty() ? -1 : lstFilter_->row(selected.first());
}

void FilterStep::appendRow(const FilterItem& item) {
    // Setting the check state can raise itemChanged, and filling_ makes checkMarkChanged ignore
    // it.
    filling_ = true;
    auto* row = new QListWidgetItem(item.displayName);
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    row->setCheckState(item.enabled ? Qt::Checked : Qt::Unchecked);
    lstFilter_->addItem(row);
    filling_ = false;
}

void FilterStep::refreshFromJob() {
    // Row i is chain entry i after this, which selectedRow and checkMarkChanged rely on when they
    // index the chain.
    lstFilter_->clear();
    for (const FilterItem& item : document_.job().filters)
        appendRow(item);
}

void FilterStep::appendFilter(const QString& displayName, const QString& value) {
    // New entries start enabled, that is, checked.
    FilterItem item{displayName, true, value};
    document_.job().filters.append(item);
    appendRow(item);
}

void FilterStep::replaceSelectedValue(const QString& value) {
    const int row = selectedRow();
    QList<FilterItem>& chain = document_.job().filters;
    // With no selection, or a row beyond the chain, nothing changes.
    if (row < 0 || row >= chain.size())
        return;
    chain[row].value = value;
}

void FilterStep::checkMarkChanged(QListWidgetItem* item) {
    if (filling_)
        return;
    const int row = lstFilter_->row(item);
    QList<FilterItem>& chain = document_.job().filters;
    if (row < 0 || row >= chain.size())
        return;
    const bool enabled = item->checkState() == Qt::Checked;
    // itemChanged also fires for changes other than the check mark, so an unchanged state returns
    // here without marking the job modified.
    if (chain[row].enabled == enabled)
        return;
    chain[row].enabled = enabled;
    // The saved project holds the check mark, so switching a filter is a change to save.
    markModified();
    // During an editor write-back the caller rebuilds the preview itself once the write-back is
    // done.
    if (!isSkip)
        preview_.updateFilterPreview();
}

void FilterStep::addFilterPressed() {
    // The groups can be chosen only when the chain preview's photo list has at least one entry.
    // popup does not block, so the choice arrives later through filterChosen.
    menu_->setGroupsEnabled(preview_.photoCombo()->count() > 0);
    menu_->popup(QCursor::pos());
    markModified();
}

void FilterStep::openFilterEditor(const QString& displayName) {
    // The zoom mode is copied before the dialog is built so that its viewers open with the mode of
    // the chain preview.
    FilterEditorDialog::viewerZoomMode = preview_.editorZoomMode();
    const FilterEditorOutcome outcome =
        FilterEditorDialog::editNew(window_, displayName, preview_.photoPath());
    // Cancel leaves the chain, the modified flag and the preview as they were.
    if (outcome.answer != EditorAnswer::Ok)
        return;
    // An OK with changesChain false adds no entry, but the job is still marked modified and the
    // preview rebuilt.
    if (outcome.changesChain) {
        isSkip = true;
        appendFilter(displayName, outcome.value);
        isSkip = false;
    }
    markModified();
    preview_.updateFilterPreview();
}

void FilterStep::editSelectedFilter() {
    const int row = selectedRow();
    const QList<FilterItem>& chain = document_.job().filters;
    if (row < 0 || row >= chain.size())
        return;
    // Taken as a copy so that the dialog works from values that do not depend on the chain while
    // it is open.
    const FilterItem entry = chain[row];
    FilterEditorDialog::viewerZoomMode = preview_.editorZoomMode();
    const FilterEditorOutcome outcome =
        FilterEditorDialog::editExisting(window_, entry, preview_.photoPath());
    if (outcome.answer == EditorAnswer::Ok) {
        if (outcome.changesChain) {
            isSkip = true;
            replaceSelectedValue(outcome.value);
            isSkip = false;
        }
        preview_.updateFilterPreview();
    }
    // This runs whichever button closed the editor.
    markModified();
}

void FilterStep::removeSelectedFilter() {
    const int row = selectedRow();
    QList<FilterItem>& chain = document_.job().filters;
    if (row < 0 || row >= chain.size())
        return;
    // The chain entry and the list row go at the same index, so the two stay aligned. takeItem
    // hands over the row, so it is deleted here.
    chain.removeAt(row);
    delete lstFilter_->takeItem(row);
    markModified();
    preview_.updateFilterPreview();
}

} // namespace vx::ui
