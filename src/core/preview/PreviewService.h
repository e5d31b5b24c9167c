#pragma once

// The preview service: one page of a photo loaded as the batch loads it, one filter or the
// whole chain applied by the batch's own applier, and a picture handed back for display.
// The chain preview, the filter editor's preview and the photo details viewer all get their
// pictures here, so a preview is what the batch produces for that page before resizing and
// encoding. Nothing here knows about windows: a window wraps the finished bytes in a QImage.

#include "core/filters/FilterItem.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Pixels.h"
#include "platform/imaging/Result.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vx::preview {

// One page of a photo, decoded in full, exactly as the batch decodes it; or, when fitSide is
// set, for showing only: fitted within fitSide x fitSide next, so a JPEG may be decoded at a
// reduced scale (still at least 1.5 times that size).
struct PreviewPage {
    QString path;
    int page = 1; // 1-based; PDF pages at the batch's resolution
    imaging::Image image;
    int width = 0; // the page's size in the file, however large `image` is
    int height = 0;
};
imaging::Result<PreviewPage> loadPage(const QString& path, int page = 1, int fitSide = 0);

// What to draw: the page with either one filter (the editor) or the enabled entries of a
// chain (the chain preview) applied.
struct PreviewRequest {
    imaging::Image source;            // the page as loaded; never changed
    std::optional<FilterItem> filter; // the editor's one filter, applied whether enabled or not
    QList<FilterItem> chain;          // used when filter is empty
    QString sourcePhotoPath;          // the photo whose date the Date stamp reads
    std::optional<QRect> regionOfInterest;
    int maxSide = 0; // the picture is scaled to fit maxSide x maxSide after filtering; 0: full
    // Only the picture is wanted, with no filter (the photo details viewer): a page loaded by
    // the worker may then be decoded reduced to maxSide, and the result's image is that
    // reduced page (fullWidth and fullHeight still give the size in the file).
    bool pictureOnly = false;
};

struct PreviewResult {
    bool ok = false;
    bool cancelled = false; // stopped by a newer request or cancel; nothing to show
    QString error;
    imaging::Image image;   // the filtered page at full size
    imaging::Rgba8 picture; // for display (scaled to maxSide when set)
    int fullWidth = 0;      // of the filtered page
    int fullHeight = 0;
    bool draft = false; // a stand-in computed on a reduced copy (see PreviewWorker::draftReady)
};

// Hooks of one rendering; each may be left empty.
struct RenderHooks {
    std::function<bool()> isCancelled;          // asked after every filter and inside them
    std::function<void(const QString&)> status; // "Status: Applying Filter - ..."
    std::function<void(int pass, int passes)> passProgress;
};

// Renders on the calling thread.
PreviewResult render(const PreviewRequest& request, const RenderHooks& hooks = {});

// Whether the request's picture, computed on a copy of the page reduced to maxSide, looks the
// same at the viewer's scale as the exact one: true when maxSide is set, the page is at least
// twice as large, at least one filter applies and every filter that applies works pixel by
// pixel without changing the size (colour adjustments, Grayscale, Negative, Sepia, Flip).
// Filters that measure in pixels (borders, text, crops, neighbourhood effects) would look
// different on a reduced copy; with no filter the exact picture is as quick as a stand-in.
bool hasStandIn(const PreviewRequest& request);

// Renders off the calling thread, on one thread of its own. The newest request wins: a request
// that has not started when a newer one arrives is dropped, a running one stops inside its
// filter (within a part of the picture or a pass), and only the newest request's result is
// delivered. The destructor cancels and waits, which a running filter keeps short. Signals
// arrive on the thread that owns the worker.
class PreviewWorker : public QObject {
    Q_OBJECT
public:
    explicit PreviewWorker(QObject* parent = nullptr);
    ~PreviewWorker() override;

    // Renders a request on an already loaded page; returns its generation.
    quint64 request(PreviewRequest request);
    // Loads page `page` of the photo first (request.source is ignored), then renders.
    quint64 requestPhoto(const QString& path, int page, PreviewRequest request);
    // Forgets every request: nothing is delivered until the next one.
    void cancel();
    quint64 latestGeneration() const;

Q_SIGNALS:
    void statusChanged(quint64 generation, const QString& text);
    void passProgress(quint64 generation, int pass, int passes);
    // A quick stand-in for the newest request when hasStandIn() says it looks the same: the
    // picture computed on a reduced copy (result.draft set, fullWidth/fullHeight those of the
    // full-size page). The exact picture follows through finished, unless a newer request
    // came in first.
    void draftReady(quint64 generation, const vx::preview::PreviewResult& result);
    // Only for the newest generation, never for a cancelled or superseded one.
    void finished(quint64 generation, const vx::preview::PreviewResult& result);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vx::preview

Q_DECLARE_METATYPE(vx::preview::PreviewResult)
