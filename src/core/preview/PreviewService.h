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
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vx::preview {

class ChainCheckpoint;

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
    // The longest side of the copy that stand-ins are computed on (about twice the view's
    // pixels); 0: no stand-in, only the exact picture.
    int standInSide = 0;
    // Only the stand-in is wanted (a slider still moving): the exact picture waits for a
    // request without this flag.
    bool standInOnly = false;
};

struct PreviewResult {
    bool ok = false;
    bool cancelled = false; // stopped by a newer request or cancel; nothing to show
    QString error;
    imaging::Image image;   // the filtered page at full size
    imaging::Rgba8 picture; // for display (scaled to maxSide when set)
    int fullWidth = 0;      // of the filtered page
    int fullHeight = 0;
    // A stand-in computed on a copy reduced for the view (see PreviewWorker::draftReady):
    // fullWidth and fullHeight are then the copy's result scaled back to the page's pixels.
    bool draft = false;
};

// Hooks of one rendering; each may be left empty.
struct RenderHooks {
    std::function<bool()> isCancelled;          // asked after every filter and inside them
    std::function<void(const QString&)> status; // "Status: Applying Filter - ..."
    std::function<void(int pass, int passes)> passProgress;
    // Before each enabled chain entry: its position in the chain, and the chain's length.
    std::function<void(int position, int count)> chainProgress;
};

// Renders on the calling thread. With a checkpoint, a chain starts from the picture it keeps
// for this page (`page` names the pixels of request.source) where it can, and keeps one.
PreviewResult render(const PreviewRequest& request, const RenderHooks& hooks = {},
                     ChainCheckpoint* reuse = nullptr, const QString& page = {});

// Whether a stand-in is worth computing for a page of this size: the request asks for one
// (standInSide) and the page is at least one and a half times as large as the copy.
bool hasStandIn(const PreviewRequest& request, QSize page);

// The request a stand-in is computed with: `copy` is the page reduced by `scale`, every filter
// is as its catalogue's previewScale rule gives it for that scale (an entry the rule turns off is
// left out), and the marked rectangle is scaled alike.
PreviewRequest standInRequest(const PreviewRequest& request, const imaging::Image& copy,
                              double scale);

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
    // Before each enabled chain entry of the exact picture (entries a kept picture spares are
    // not reported): the entry's chain position and the chain's length.
    void chainProgress(quint64 generation, int position, int count);
    // A quick stand-in for the newest request when hasStandIn() says it is worth it: the
    // picture computed on a copy of the page sized for the view (see standInRequest), sent
    // first. While only standInOnly requests follow (a slider moving), a stand-in is computed
    // to the end and sent although newer ones wait, each newer than the last one sent, so the
    // view keeps following the hand. The exact picture follows through finished, unless the request
    // was standInOnly or a newer request came in first. A chain's stand-in and exact picture each
    // start from the picture kept before the last edited entry (ChainCheckpoint) while the page and
    // the entries before it are unchanged.
    void draftReady(quint64 generation, const vx::preview::PreviewResult& result);
    // Only for the newest generation, never for a cancelled or superseded one.
    void finished(quint64 generation, const vx::preview::PreviewResult& result);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vx::preview

Q_DECLARE_METATYPE(vx::preview::PreviewResult)
