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

bool EditorPreview::loadPhoto(const QString& path) {
    release();
    path_ = path;
    if (path.isEmpty())
        return false;
    auto page = preview::loadPage(path, 1);
    if (!page) {
        qCDebug(lcEditorPreview) << "preview photo not loaded:" << path
                                 << QString::fromStdString(page.error());
        return false;
    }
    source_ = std::move(page.value().image);
    modified_ = source_;
    QImage shown;
    if (auto fitted = imaging::fitWithin(source_, kShownSide, kShownSide))
        if (auto pixels = imaging::toRgba8(fitted.value()))
            shown = toQImage(pixels.value());
    original_->setImage(shown);
    modifiedView_->setImage(shown, QSize(source_.width(), source_.height()));
    return true;
}

void EditorPreview::render(const FilterItem& filter, bool slow) {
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
