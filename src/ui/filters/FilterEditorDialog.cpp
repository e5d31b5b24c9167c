#include "ui/filters/FilterEditorDialog.h"

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterValue.h"
#include "ui/filters/EditorPreview.h"
#include "ui/filters/panels/FilterPanel.h"
#include "ui/filters/panels/WatermarkImagePanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vx::ui {

// Static, so every dialog opens its views in the same zoom mode.
PhotoViewer::ZoomMode FilterEditorDialog::viewerZoomMode = PhotoViewer::FitAspect;

FilterEditorDialog::FilterEditorDialog(QWidget* parent)
    : QDialog(parent), preview_(new EditorPreview(this)),
      settings_(new QGroupBox(QStringLiteral("Settings"), this)),
      reset_(new QPushButton(QStringLiteral("Reset"), this)), progress_(new QProgressBar(this)),
      rest_(new QTimer(this)) {
    setObjectName(QStringLiteral("frmPreviewFilter"));
    setWindowTitle(QStringLiteral("Preview Filter"));
    setModal(true);
    setSizeGripEnabled(true);

    reset_->setObjectName(QStringLiteral("cmdReset"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    // The bar keeps its place in the button row while hidden, so Reset, OK and Cancel do not shift
    // as slow previews start and end.
    QSizePolicy keepPlace = progress_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keepPlace);
    progress_->hide();

    settings_->setObjectName(QStringLiteral("gbSettings"));
    // Created empty; setUp later adds the filter's panel through settings_->layout().
    new QVBoxLayout(settings_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset_);
    buttons->addWidget(progress_, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview_, 1);
    layout->addWidget(settings_);
    layout->addLayout(buttons);
    resize(640, 600);

    connect(ok, &QPushButton::clicked, this, &FilterEditorDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FilterEditorDialog::reject);
    connect(reset_, &QPushButton::clicked, this, &FilterEditorDialog::resetSettings);
    connect(preview_, &EditorPreview::progressVisible, progress_, &QWidget::setVisible);
    connect(preview_, &EditorPreview::progress, progress_, &QProgressBar::setValue);
    connect(preview_, &EditorPreview::regionChanged, this, &FilterEditorDialog::redraw);
    connect(preview_, &EditorPreview::photoLoaded, this, &FilterEditorDialog::onPhotoLoaded);

    // Each moving redraw restarts the timer; if no further change comes within restMs it fires and
    // draws the exact picture with standInOnly false.
    rest_->setSingleShot(true);
    rest_->setInterval(restMs);
    connect(rest_, &QTimer::timeout, this, [this] { draw(false); });
}

FilterEditorDialog::~FilterEditorDialog() = default;

FilterEditorOutcome FilterEditorDialog::editNew(QWidget* parent, const QString& displayName,
                                                const QString& previewPhoto) {
    FilterEditorDialog dialog(parent);
    // A name not found in the catalogue gives a default outcome without showing the dialog.
    if (!dialog.setUpNew(displayName, previewPhoto))
        return {};
    dialog.exec();
    return dialog.outcome();
}

FilterEditorOutcome FilterEditorDialog::editExisting(QWidget* parent, const FilterItem& entry,
                                                     const QString& previewPhoto) {
    FilterEditorDialog dialog(parent);
    if (!dialog.setUpExisting(entry, previewPhoto))
        return {};
    dialog.exec();
    return dialog.outcome();
}

bool FilterEditorDialog::setUpNew(const QString& displayName, const QString& previewPhoto) {
    const FilterInfo* info = findFilterByName(displayName);
    return info && setUp(*info, false, previewPhoto);
}

bool FilterEditorDialog::setUpExisting(const FilterItem& entry, const QString& previewPhoto) {
    const FilterInfo* info = filterInfoOf(entry);
    if (!info)
        return false;
    if (!setUp(*info, true, previewPhoto))
        return false;
    // setUp has already drawn the panel's defaults; the entry's value is loaded afterwards and
    // redrawn so the preview shows the entry's own settings.
    panel_->load(entry.value);
    redraw();
    return true;
}

bool FilterEditorDialog::setUp(const FilterInfo& info, bool editing, const QString& previewPhoto) {
    if (panel_)
        return false; // one filter per opening
    info_ = &info;
    editing_ = editing;
    setWindowTitle(editing ? QStringLiteral("Edit ") + info.displayName : info.displayName);
    panel_ = createFilterPanel(info, settings_);
    settings_->layout()->addWidget(panel_);
    reset_->setEnabled(panel_->hasSettings());
    connect(panel_, &FilterPanel::changed, this, &FilterEditorDialog::redraw);
    // The page loads on the preview worker; a render asked for before it arrives is held by the
    // preview and drawn once the page is there.
    loadDefaultPhoto(previewPhoto);
    redraw();
    return true;
}

void FilterEditorDialog::loadDefaultPhoto(const QString& path) {
    preview_->setZoomMode(viewerZoomMode);
    preview_->loadPhoto(path);
}

void FilterEditorDialog::onPhotoLoaded(bool ok) {
    if (!panel_)
        return;
    // The panel receives the photo's size before the redraw, 0 by 0 when the load failed, since
    // photoWidth and photoHeight return 0 for an empty source.
    panel_->photoLoaded(ok, preview_->photoWidth(), preview_->photoHeight());
    redraw();
}

QString FilterEditorDialog::currentValue() const {
    return panel_ ? panel_->value() : QString();
}

void FilterEditorDialog::redraw() {
    if (!panel_)
        return;
    // While a slider moves only stand-ins are drawn; the exact picture follows when the hand
    // lets go, or rests on the slider for a moment.
    const bool moving = panel_->isMoving();
    if (moving)
        rest_->start();
    else
        rest_->stop();
    draw(moving);
}

void FilterEditorDialog::draw(bool standInOnly) {
    // The entry is built from the display name, true and the panel's current value; Slow-cost
    // filters ask for the progress bar, which the preview shows only for exact pictures.
    if (panel_)
        preview_->render({info_->displayName, true, panel_->value()},
                         info_->cost == FilterCost::Slow, standInOnly);
}

void FilterEditorDialog::resetSettings() {
    if (!panel_ || !panel_->hasSettings())
        return;
    panel_->reset();
    redraw();
}

FilterEditorOutcome FilterEditorDialog::outcome() const {
    // Anything but OK gives a default outcome.
    if (answer_ != EditorAnswer::Ok)
        return {};
    bool changes = true;
    // A new Watermark Image without a file adds nothing.
    if (!editing_ && info_ && info_->layout == ValueLayout::WatermarkImage)
        if (auto* overlay = qobject_cast<const WatermarkImagePanel*>(panel_))
            changes = !overlay->path().isEmpty();
    // changes is false only for a new Watermark Image whose panel has no file path; every other OK
    // counts as a change.
    return {EditorAnswer::Ok, value_, changes};
}

void FilterEditorDialog::accept() {
    // Crop's value starts from the photo's size: have it before the value is read.
    preview_->waitUntilLoaded();
    // Read before release, and kept in value_ so outcome can return it after exec has ended.
    value_ = currentValue();
    answer_ = EditorAnswer::Ok;
    // Cancels any running render and frees both views' pictures before the dialog closes.
    preview_->release();
    QDialog::accept();
}

void FilterEditorDialog::reject() {
    // Cancel, Escape and the close box: nothing of the window's settings goes back.
    answer_ = EditorAnswer::Cancel;
    preview_->release();
    QDialog::reject();
}

} // namespace vx::ui
