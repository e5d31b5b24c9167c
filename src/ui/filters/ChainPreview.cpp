#include "ui/filters/ChainPreview.h"

#include "ui/document/JobDocument.h"
#include "ui/widgets/ChainPreviewZoom.h"
#include "ui/widgets/CommandIds.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/PhotoViewer.h"
#include "ui/widgets/ViewerImageLoader.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

namespace vx::ui {

namespace {
const QString updatingText = QStringLiteral("Updating preview...");
}

ChainPreview::ChainPreview(JobDocument& document, ChainPreviewZoom& zoom, QLabel* status,
                           QProgressBar* progress, QObject* parent)
    : QObject(parent), document_(document), zoom_(zoom), status_(status), progress_(progress) {
    box_ = new QGroupBox(QStringLiteral("Preview"));
    box_->setObjectName(QStringLiteral("gbFilterPreview"));
    viewer_ = zoom.viewer();
    viewer_->setParent(box_);
    viewer_->setRegionMarking(true);
    viewer_->setMinimumSize(120, 100);
    viewer_->show();

    cboPhotoPreview_ = new QComboBox(box_);
    cboPhotoPreview_->setObjectName(QStringLiteral("cboPhotoPreview"));
    cboPhotoPreview_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboPhotoPreview_->setMinimumContentsLength(8);
    auto stepButton = [&](const char* name, const char* tip, int icon) {
        auto* b = new QToolButton(box_);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        b->setIcon(iconById(icon, 16));
        b->setEnabled(false);
        return b;
    };
    cmdPreviewLeft_ = stepButton("cmdPreviewLeft", "Previous Photo", iconPreviewLeft);
    cmdPreviewRight_ = stepButton("cmdPreviewRight", "Next Photo", iconPreviewRight);

    auto* layout = new QGridLayout(box_);
    layout->addWidget(viewer_, 0, 0, 1, 3);
    layout->addWidget(cmdPreviewLeft_, 1, 0);
    layout->addWidget(cboPhotoPreview_, 1, 1);
    layout->addWidget(cmdPreviewRight_, 1, 2);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(1, 1);

    connect(cboPhotoPreview_, &QComboBox::currentIndexChanged, this,
            &ChainPreview::selectionChanged);
    connect(cmdPreviewLeft_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(cmdPreviewRight_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(viewer_, &PhotoViewer::markedRegionChanged, this, &ChainPreview::updateFilterPreview);
    connect(&worker_, &preview::PreviewWorker::finished, this, &ChainPreview::showResult);
    connect(&worker_, &preview::PreviewWorker::draftReady, this, &ChainPreview::showStandIn);
    connect(&worker_, &preview::PreviewWorker::chainProgress, this,
            [this](quint64 generation, int position, int) { showProgress(generation, position); });

    // Every change of the photo list puts the preview back on the first photo. Adding a
    // folder inserts its rows one by one: the combo box is refilled once, after the change.
    connect(&document, &JobDocument::photosChanged, this, &ChainPreview::scheduleComboUpdate);
    connect(&document, &JobDocument::jobReplaced, this, &ChainPreview::scheduleComboUpdate);
}

void ChainPreview::scheduleComboUpdate() {
    if (comboUpdatePending_)
        return;
    comboUpdatePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (comboUpdatePending_)
                updatePhotoPreviewCombo();
        },
        Qt::QueuedConnection);
}

QString ChainPreview::photoPath() const {
    // The entry's own path, not its shown text: a path may begin with blanks.
    return cboPhotoPreview_->currentData().toString();
}

void ChainPreview::updatePhotoPreviewCombo() {
    comboUpdatePending_ = false;
    const QSignalBlocker quiet(cboPhotoPreview_);
    cboPhotoPreview_->clear();
    for (const PhotoItem& photo : document_.job().photos)
        cboPhotoPreview_->addItem(photo.pathCell(), photo.Path);
    if (cboPhotoPreview_->count() > 0)
        cboPhotoPreview_->setCurrentIndex(0);
    selectionChanged();
}

void ChainPreview::selectionChanged() {
    const int count = cboPhotoPreview_->count();
    const int index = cboPhotoPreview_->currentIndex();
    cmdPreviewLeft_->setEnabled(count > 0 && index > 0);
    cmdPreviewRight_->setEnabled(count > 0 && index + 1 != count);
    document_.setPreviewPhoto(photoPath());
    newPhoto_ = true;
    viewer_->clearMarkedRegion(); // a rectangle belongs to the photo it was drawn on
    if (count == 0) {
        clearPreviewViewer();
        return;
    }
    updateFilterPreview();
}

void ChainPreview::step(int delta) {
    const int count = cboPhotoPreview_->count();
    const int target = cboPhotoPreview_->currentIndex() + delta;
    if (count > 0 && target >= 0 && target < count)
        cboPhotoPreview_->setCurrentIndex(target);
}

void ChainPreview::clearPreviewViewer() {
    worker_.cancel();
    viewer_->clear();
    endRebuild();
}

void ChainPreview::updateFilterPreview() {
    if (cboPhotoPreview_->count() == 0)
        return;
    const QList<FilterItem>& chain = document_.job().filters;
    preview::PreviewRequest request;
    request.chain = chain;
    request.regionOfInterest = viewer_->markedRegion();
    request.maxSide = maxDisplaySide;
    // The stand-in's copy: about twice the view's pixels, so it stays sharp when shown.
    const QSize view = viewer_->size();
    request.standInSide =
        std::clamp(2 * std::max(view.width(), view.height()), minStandInSide, maxDisplaySide);
    const QString path = photoPath();
    request.sourcePhotoPath = path;

    if (!chain.isEmpty()) {
        progress_->setRange(0, int(chain.size()));
        progress_->setValue(0);
        progress_->show();
        // A rebuild that replaces a running one keeps the text the first one saved.
        if (!rebuilding_)
            savedStatus_ = status_->text();
        status_->setText(updatingText);
        rebuilding_ = true;
    } else if (rebuilding_) {
        endRebuild();
    }
    worker_.requestPhoto(path, 1, std::move(request));
}

void ChainPreview::showProgress(quint64 generation, int position) {
    if (generation != worker_.latestGeneration() || !rebuilding_)
        return;
    // The bar counts disabled entries too: it stands at the entry being applied.
    progress_->setValue(position);
}

void ChainPreview::showStandIn(quint64 generation, const preview::PreviewResult& draft) {
    if (generation != worker_.latestGeneration() || !draft.ok)
        return;
    // At actual size, or zoomed in past the view, the stand-in's reduced detail would show:
    // only the exact picture there. A newly chosen photo is fitted by the zoom rule first.
    const QRectF drawn = viewer_->pictureRect();
    const bool fitted = viewer_->zoomMode() != PhotoViewer::ActualSize &&
                        drawn.width() <= viewer_->width() + 0.5 &&
                        drawn.height() <= viewer_->height() + 0.5;
    if (!newPhoto_ && !fitted)
        return;
    // Shown until the exact picture replaces it; the rebuild goes on.
    viewer_->setImage(ViewerImageLoader::toQImage(draft.picture),
                      QSize(draft.fullWidth, draft.fullHeight));
    if (newPhoto_)
        zoom_.applyCheckedEntry();
}

void ChainPreview::showResult(quint64, const preview::PreviewResult& result) {
    if (result.ok) {
        viewer_->setImage(ViewerImageLoader::toQImage(result.picture),
                          QSize(result.fullWidth, result.fullHeight));
        if (newPhoto_)
            zoom_.applyCheckedEntry();
        newPhoto_ = false;
    } else {
        viewer_->clear(); // an unreadable or vanished photo shows nothing, without a message
    }
    endRebuild();
    Q_EMIT previewShown();
}

PhotoViewer::ZoomMode ChainPreview::editorZoomMode() const {
    return zoom_.editorZoomMode();
}

void ChainPreview::endRebuild() {
    if (!rebuilding_)
        return;
    rebuilding_ = false;
    progress_->hide();
    // Put the saved text back unless something else has written the strip meanwhile.
    if (status_->text() == updatingText)
        status_->setText(savedStatus_);
}

} // namespace vx::ui
