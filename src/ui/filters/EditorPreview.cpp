#include "ui/filters/EditorPreview.h"

#include "core/preview/PreviewService.h"
#include "ui/widgets/ViewerImageLoader.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include <algorithm>

namespace vx::ui {

namespace {

Q_LOGGING_CATEGORY(lcEditorPreview, "vellumix.editor.preview")

// The page as loaded, shown fitted to the views, with nothing applied.
preview::PreviewRequest shownPage(const QString& path) {
    preview::PreviewRequest request;
    request.sourcePhotoPath = path;
    request.maxSide = EditorPreview::kShownSide;
    request.standInSide = EditorPreview::kMinStandInSide;
    return request;
}

QGroupBox* framed(const QString& caption, QWidget* viewer, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(viewer);
    return box;
}

} // namespace

EditorPreview::EditorPreview(QWidget* parent)
    : QWidget(parent), original_(new PhotoViewer(this)), modifiedView_(new PhotoViewer(this)),
      worker_(new preview::PreviewWorker(this)) {
    original_->setObjectName(QStringLiteral("PhotoViewer1"));
    modifiedView_->setObjectName(QStringLiteral("PhotoViewer2"));
    modifiedView_->setRegionMarking(true);
    modifiedView_->setCursor(Qt::CrossCursor);
    for (PhotoViewer* v : {original_, modifiedView_}) {
        v->setMinimumSize(209, 209);
        v->setContextMenuPolicy(Qt::NoContextMenu);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(framed(QStringLiteral("Original"), original_, this));
    layout->addWidget(framed(QStringLiteral("Modified"), modifiedView_, this));

    connect(worker_, &preview::PreviewWorker::finished, this, &EditorPreview::onFinished);
    // On a large photo a quick stand-in shows while the exact picture is computed; only the
    // exact one counts as the preview.
    connect(worker_, &preview::PreviewWorker::draftReady, this,
            [this](quint64 generation, const preview::PreviewResult& draft) {
                if (!draft.ok)
                    return;
                const QImage shown = ViewerImageLoader::toQImage(draft.picture);
                const QSize full(draft.fullWidth, draft.fullHeight);
                // The photo still loading: its reduced copy shows in both views meanwhile.
                if (loading_ && generation == loadGeneration_)
                    original_->setImage(shown, full);
                modifiedView_->setImage(shown, full);
            });
    connect(worker_, &preview::PreviewWorker::passProgress, this,
            [this](quint64, int pass, int passes) {
                if (passes > 0)
                    Q_EMIT progress(pass * 100 / passes);
            });
    // The marked rectangle comes in the full result's pixels (the viewer knows the picture
    // stands for it); a click without dragging clears it.
    connect(modifiedView_, &PhotoViewer::markedRegionChanged, this, [this] {
        region_ = modifiedView_->markedRegion();
        Q_EMIT regionChanged();
    });
}

EditorPreview::~EditorPreview() = default;

int EditorPreview::photoWidth() const {
    return source_.isNull() ? 0 : source_.width();
}

int EditorPreview::photoHeight() const {
    return source_.isNull() ? 0 : source_.height();
}

void EditorPreview::loadPhoto(const QString& path) {
    release();
    path_ = path;
    if (path.isEmpty()) {
        Q_EMIT photoLoaded(false);
        return;
    }
    // Decoding a large photo takes a while: the worker does it while the window shows.
    loading_ = true;
    loadGeneration_ = worker_->requestPhoto(path, 1, shownPage(path));
}

void EditorPreview::waitUntilLoaded() {
    if (!loading_)
        return;
    // OK needs the photo's size now: the page is loaded here instead of waiting for the worker.
    worker_->cancel();
    preview::PreviewResult result;
    if (auto page = preview::loadPage(path_, 1)) {
        preview::PreviewRequest request = shownPage(path_);
        request.source = std::move(page.value().image);
        result = preview::render(request);
    } else {
        result.error = QString::fromStdString(page.error());
    }
    finishLoad(result);
}

void EditorPreview::finishLoad(const preview::PreviewResult& loaded) {
    loading_ = false;
    loadGeneration_ = 0;
    const bool ok = loaded.ok && !loaded.image.isNull();
    if (ok) {
        source_ = loaded.image;
        modified_ = source_;
        const QImage shown = ViewerImageLoader::toQImage(loaded.picture);
        original_->setImage(shown);
        modifiedView_->setImage(shown, QSize(source_.width(), source_.height()));
    } else {
        qCDebug(lcEditorPreview) << "preview photo not loaded:" << path_ << loaded.error;
    }
    // The render asked for during the load, unless the announcement asked for a newer one.
    const auto pending = std::exchange(pendingRender_, std::nullopt);
    const quint64 before = worker_->latestGeneration();
    Q_EMIT photoLoaded(ok);
    if (pending && worker_->latestGeneration() == before)
        render(pending->first, pending->second);
}

void EditorPreview::render(const FilterItem& filter, bool slow, bool standInOnly) {
    if (loading_) {
        pendingRender_ = std::pair{filter, slow};
        return;
    }
    if (source_.isNull())
        return;
    preview::PreviewRequest request;
    request.filter = filter;
    request.sourcePhotoPath = path_;
    request.regionOfInterest = region_;
    request.maxSide = kShownSide;
    // About twice the view's pixels, so that the stand-in stays sharp when shown.
    const QSize view = modifiedView_->size();
    request.standInSide =
        std::clamp(2 * std::max(view.width(), view.height()), kMinStandInSide, kShownSide);
    request.standInOnly = standInOnly;
    // The worker keeps the page it loaded (and its reduced copy) while the file is unchanged.
    worker_->requestPhoto(path_, 1, std::move(request));
    Q_EMIT progress(0);
    Q_EMIT progressVisible(slow && !standInOnly);
}

void EditorPreview::onFinished(quint64 generation, const preview::PreviewResult& result) {
    if (loading_ && generation == loadGeneration_) {
        finishLoad(result);
        return;
    }
    Q_EMIT progressVisible(false);
    if (!result.ok) {
        qCDebug(lcEditorPreview) << "preview not drawn:" << result.error;
        return;
    }
    modified_ = result.image;
    modifiedView_->setImage(ViewerImageLoader::toQImage(result.picture),
                            QSize(result.fullWidth, result.fullHeight));
    Q_EMIT shown();
}

void EditorPreview::setRegionOfInterest(std::optional<QRect> region) {
    region_ = region;
    if (!region)
        modifiedView_->clearMarkedRegion();
}

void EditorPreview::setZoomMode(PhotoViewer::ZoomMode mode) {
    original_->setZoomMode(mode);
    modifiedView_->setZoomMode(mode);
}

void EditorPreview::release() {
    // A load still running is forgotten.
    loading_ = false;
    loadGeneration_ = 0;
    pendingRender_.reset();
    worker_->cancel();
    Q_EMIT progressVisible(false);
    original_->clear();
    modifiedView_->clear();
    modifiedView_->clearMarkedRegion();
    source_ = {};
    modified_ = {};
    region_.reset();
}

} // namespace vx::ui
