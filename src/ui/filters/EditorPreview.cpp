#include "ui/filters/EditorPreview.h"

#include "core/preview/PreviewService.h"
#include "platform/imaging/Pixels.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace vx::ui {

namespace {

Q_LOGGING_CATEGORY(lcEditorPreview, "vellumix.editor.preview")

QImage toQImage(const imaging::Rgba8& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.bytes.empty())
        return {};
    return QImage(pixels.bytes.data(), pixels.width, pixels.height, pixels.width * 4,
                  QImage::Format_RGBA8888)
        .copy();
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
            [this](quint64, const preview::PreviewResult& draft) {
                if (draft.ok)
                    modifiedView_->setImage(toQImage(draft.picture),
                                            QSize(draft.fullWidth, draft.fullHeight));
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

EditorPreview::~EditorPreview() {
    joinLoader();
}

int EditorPreview::photoWidth() const {
    return source_.isNull() ? 0 : source_.width();
}

int EditorPreview::photoHeight() const {
    return source_.isNull() ? 0 : source_.height();
}

struct EditorPreview::LoadedPhoto {
    imaging::Image source;
    QImage shown;
};

void EditorPreview::loadPhoto(const QString& path) {
    release();
    path_ = path;
    if (path.isEmpty()) {
        Q_EMIT photoLoaded(false);
        return;
    }
    loading_ = true;
    const quint64 generation = ++loadGeneration_;
    loaded_ = std::make_shared<LoadedPhoto>();
    // Decoding a large photo takes a while: the window shows meanwhile. The thread is joined
    // before this object goes away, so the queued call below always finds it.
    loader_ = std::thread([this, generation, path, result = loaded_] {
        if (auto page = preview::loadPage(path, 1)) {
            result->source = std::move(page.value().image);
            if (auto fitted = imaging::fitWithin(result->source, kShownSide, kShownSide))
                if (auto pixels = imaging::toRgba8(fitted.value()))
                    result->shown = toQImage(pixels.value());
        } else {
            qCDebug(lcEditorPreview)
                << "preview photo not loaded:" << path << QString::fromStdString(page.error());
        }
        QMetaObject::invokeMethod(
            this, [this, generation] { finishLoad(generation); }, Qt::QueuedConnection);
    });
}

void EditorPreview::joinLoader() {
    if (loader_.joinable())
        loader_.join();
}

void EditorPreview::waitUntilLoaded() {
    if (loading_)
        finishLoad(loadGeneration_);
}

void EditorPreview::finishLoad(quint64 generation) {
    if (!loading_ || generation != loadGeneration_)
        return; // already finished, or released since
    joinLoader();
    loading_ = false;
    const std::shared_ptr<LoadedPhoto> loaded = std::move(loaded_);
    const bool ok = loaded && !loaded->source.isNull();
    if (ok) {
        source_ = loaded->source;
        modified_ = source_;
        original_->setImage(loaded->shown);
        modifiedView_->setImage(loaded->shown, QSize(source_.width(), source_.height()));
    }
    // The render asked for during the load, unless the announcement asked for a newer one.
    const auto pending = std::exchange(pendingRender_, std::nullopt);
    const quint64 before = worker_->latestGeneration();
    Q_EMIT photoLoaded(ok);
    if (pending && worker_->latestGeneration() == before)
        render(pending->first, pending->second);
}

void EditorPreview::render(const FilterItem& filter, bool slow) {
    if (loading_) {
        pendingRender_ = std::pair{filter, slow};
        return;
    }
    if (source_.isNull())
        return;
    preview::PreviewRequest request;
    request.source = source_;
    request.filter = filter;
    request.sourcePhotoPath = path_;
    request.regionOfInterest = region_;
    request.maxSide = kShownSide;
    worker_->request(std::move(request));
    Q_EMIT progress(0);
    Q_EMIT progressVisible(slow);
}

void EditorPreview::onFinished(quint64, const preview::PreviewResult& result) {
    Q_EMIT progressVisible(false);
    if (!result.ok) {
        qCDebug(lcEditorPreview) << "preview not drawn:" << result.error;
        return;
    }
    modified_ = result.image;
    modifiedView_->setImage(toQImage(result.picture), QSize(result.fullWidth, result.fullHeight));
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
    // A load still running is waited for and forgotten.
    joinLoader();
    loading_ = false;
    loaded_.reset();
    pendingRender_.reset();
    ++loadGeneration_;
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
