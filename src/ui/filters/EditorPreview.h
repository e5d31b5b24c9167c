#pragma once

#include "core/filters/FilterItem.h"
#include "core/preview/PreviewService.h"
#include "ui/widgets/PhotoViewer.h"

#include <QRect>
#include <QWidget>

#include <optional>
#include <utility>

namespace vx::ui {

// The filter editor's two views: the preview photo as loaded ("Original", PhotoViewer1) and with
// the one filter applied ("Modified", PhotoViewer2). Every preview starts from the page as
// loaded, which is never changed; the filter runs on the preview worker with the batch's own
// applier, the newest request winning, so the window stays responsive while a slider moves.
// A rectangle marked on the Modified view limits the effects to it; a click clears it.
class EditorPreview : public QWidget {
    Q_OBJECT
public:
    explicit EditorPreview(QWidget* parent = nullptr);
    ~EditorPreview() override;

    // Starts loading the first page of the photo on the preview worker, for both views; photoLoaded
    // tells when it is done (at once for an empty path). A render asked for meanwhile is drawn
    // once the page is there.
    void loadPhoto(const QString& path);
    // Waits for a load in progress and announces it (before OK reads the photo's size).
    void waitUntilLoaded();
    bool isLoading() const { return loading_; }
    bool isLoaded() const { return !source_.isNull(); }
    int photoWidth() const;
    int photoHeight() const;
    const imaging::Image& source() const { return source_; }

    // Draws the filter on the Modified view (off this thread); slow previews show progress. A
    // large photo shows a stand-in first, computed on a copy sized for the view; with
    // standInOnly (a slider still moving) the exact picture is left for a later call.
    void render(const FilterItem& filter, bool slow, bool standInOnly = false);
    // Frees everything the views hold and forgets any running preview.
    void release();

    void setZoomMode(PhotoViewer::ZoomMode mode);
    // The marked rectangle, in the photo's pixels.
    std::optional<QRect> regionOfInterest() const { return region_; }
    void setRegionOfInterest(std::optional<QRect> region);

    // The last shown result at full size (what the batch would produce for this page).
    const imaging::Image& modifiedImage() const { return modified_; }
    PhotoViewer* originalViewer() const { return original_; }
    PhotoViewer* modifiedViewer() const { return modifiedView_; }

    // The longest side of the pictures shown; the results themselves keep their full size.
    static constexpr int kShownSide = 1200;
    // The smallest copy stand-ins are computed on, however small the views.
    static constexpr int kMinStandInSide = 512;

Q_SIGNALS:
    // The photo has been loaded (ok) or could not be (views empty).
    void photoLoaded(bool ok);
    // A preview has been drawn on the Modified view.
    void shown();
    // Progress of a slow preview: visible while it runs, then pass of passes.
    void progressVisible(bool visible);
    void progress(int percent);
    // The rectangle was marked or cleared: the filter should be drawn again.
    void regionChanged();

private:
    void finishLoad(const preview::PreviewResult& loaded);
    void onFinished(quint64 generation, const preview::PreviewResult& result);

    PhotoViewer* original_;
    PhotoViewer* modifiedView_;
    preview::PreviewWorker* worker_;
    imaging::Image source_;
    imaging::Image modified_;
    QString path_;
    std::optional<QRect> region_;
    // The worker's request that loads the photo, while it runs.
    quint64 loadGeneration_ = 0;
    bool loading_ = false;
    std::optional<std::pair<FilterItem, bool>> pendingRender_;
};

} // namespace vx::ui
