#include "core/preview/PreviewService.h"

#include "core/common/Numbers.h"
#include "core/preview/ChainCheckpoint.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace vx::preview {

namespace {

struct Task {
    quint64 generation = 0;
    PreviewRequest request;
    bool load = false;
    QString path;
    int page = 1;
};

// The last page the worker loaded, reused while the file on disk is unchanged: a slider drag
// renders many requests on one photo.
struct LoadedPage {
    QString path;
    int page = 0;
    int fitSide = 0; // loaded for showing within fitSide only (see loadPage)
    qint64 size = -1;
    QDateTime modified;
    imaging::Image image;
    int width = 0; // in the file
    int height = 0;

    bool matches(const QString& p, int n, int fit, const QFileInfo& info) const {
        return !image.isNull() && p == path && n == page && fit == fitSide && info.size() == size &&
               info.lastModified() == modified;
    }
};

// The last copy of a page reduced for stand-ins.
struct ReducedPage {
    QString path;
    int page = 0;
    int side = 0; // fitted within side x side
    qint64 size = -1;
    QDateTime modified;
    imaging::Image image;
    double scale = 1;      // of the page in the file
    bool tooSmall = false; // the page needs no stand-in: image stays empty

    bool matches(const QString& p, int n, int s, const QFileInfo& info) const {
        return (tooSmall || !image.isNull()) && p == path && n == page && s == side &&
               info.size() == size && info.lastModified() == modified;
    }
};

// Names the pixels of a loaded page or copy for the chain checkpoints.
QString pageKey(const QString& path, int page, qint64 size, const QDateTime& modified, int side) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(path)
        .arg(page)
        .arg(size)
        .arg(modified.toMSecsSinceEpoch())
        .arg(side);
}

// A request for the page's picture with no filter, which may be decoded reduced.
bool showsPageOnly(const PreviewRequest& request) {
    return request.pictureOnly && request.maxSide > 0 && !request.filter && request.chain.isEmpty();
}

} // namespace

struct PreviewWorker::State {
    PreviewWorker* owner = nullptr;
    std::atomic<quint64> latest{0};
    // The newest request that wants its exact picture (not standInOnly), or the newest cancel:
    // stand-ins of requests before it are of no use any more. Stand-ins of a slider still
    // moving are computed to the end and shown although newer moves have come in, so that the
    // view follows the hand instead of waiting for it to stop.
    std::atomic<quint64> settled{0};
    quint64 lastStandInShown = 0; // the owner thread's own
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Task> pending; // guarded by mutex
    bool stopping = false;       // guarded by mutex
    std::thread thread;
    // The worker thread's own: the pages, and the pictures kept part-way through a chain.
    LoadedPage loaded;
    ReducedPage reduced;
    ChainCheckpoint exactChain;
    ChainCheckpoint standInChain;

    bool outdated(quint64 generation) const { return latest.load() != generation; }
    bool standInOutdated(quint64 generation) const { return settled.load() > generation; }
    // Takes the next generation for a request; called with the mutex held.
    quint64 next(bool standInOnly) {
        const quint64 generation = latest.fetch_add(1) + 1;
        if (!standInOnly)
            settled.store(generation);
        return generation;
    }
    // Forgets every request; called with the mutex held.
    void forget() {
        settled.store(latest.fetch_add(1) + 1);
        pending.reset();
    }
    void run();
    void process(Task task);
    // Sends the stand-in when one is worth it; returns whether it was sent.
    bool sendStandIn(const Task& task);
    // The copy of the task's page for stand-ins, and its scale; a null image when the page
    // cannot be read or is too small to need one.
    std::pair<imaging::Image, double> standInCopy(const Task& task, QString* key);
    // Runs f on the owner's thread, unless a newer request came in meanwhile.
    template <typename F> void post(quint64 generation, F f) {
        PreviewWorker* o = owner;
        QMetaObject::invokeMethod(
            o,
            [o, generation, f = std::move(f)] {
                if (o->latestGeneration() == generation)
                    f(o);
            },
            Qt::QueuedConnection);
    }
    // Runs f on the owner's thread unless the stand-in is outdated or a newer one was shown.
    template <typename F> void postStandIn(quint64 generation, F f) {
        PreviewWorker* o = owner;
        QMetaObject::invokeMethod(
            o,
            [this, o, generation, f = std::move(f)] {
                if (standInOutdated(generation) || generation <= lastStandInShown)
                    return;
                lastStandInShown = generation;
                f(o);
            },
            Qt::QueuedConnection);
    }
};

void PreviewWorker::State::run() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || pending.has_value(); });
            if (stopping)
                return;
            task = std::move(*pending);
            pending.reset();
        }
        process(std::move(task));
    }
}

std::pair<imaging::Image, double> PreviewWorker::State::standInCopy(const Task& task,
                                                                    QString* key) {
    const PreviewRequest& request = task.request;
    const int side = request.standInSide;
    if (!task.load) {
        // A page handed over: reduced each time (a request of its own is rarely repeated).
        const QSize size(request.source.width(), request.source.height());
        if (request.source.isNull() || !hasStandIn(request, size))
            return {};
        auto copy = imaging::fitWithin(request.source, side, side);
        if (!copy)
            return {};
        const double scale =
            double(std::max(copy->width(), copy->height())) / std::max(size.width(), size.height());
        return {std::move(copy).value(), scale};
    }
    const QFileInfo info(task.path);
    if (!reduced.matches(task.path, task.page, side, info)) {
        reduced = {};
        imaging::Image page;
        QSize full;
        if (loaded.matches(task.path, task.page, 0, info)) {
            page = loaded.image;
            full = QSize(loaded.width, loaded.height);
        } else {
            // Shrink-on-load where the format allows: a large JPEG decodes in a fraction of
            // the time its full size takes.
            auto small = loadPage(task.path, task.page, side);
            if (!small)
                return {};
            page = std::move(small->image);
            full = QSize(small->width, small->height);
        }
        reduced.path = task.path;
        reduced.page = task.page;
        reduced.side = side;
        reduced.size = info.size();
        reduced.modified = info.lastModified();
        // Remembered too, so that a small photo is not decoded twice for every change.
        reduced.tooSmall = !hasStandIn(request, full);
        if (reduced.tooSmall)
            return {};
        auto copy = imaging::fitWithin(page, side, side);
        if (!copy) {
            reduced = {};
            return {};
        }
        reduced.image = std::move(copy).value();
        reduced.scale = double(std::max(reduced.image.width(), reduced.image.height())) /
                        std::max(full.width(), full.height());
    }
    if (reduced.tooSmall)
        return {};
    *key = pageKey(task.path, task.page, reduced.size, reduced.modified, side);
    return {reduced.image, reduced.scale};
}

bool PreviewWorker::State::sendStandIn(const Task& task) {
    const quint64 generation = task.generation;
    QString key;
    const auto [copy, scale] = standInCopy(task, &key);
    if (copy.isNull() || standInOutdated(generation))
        return false;
    PreviewRequest quick = standInRequest(task.request, copy, scale);
    if (quick.sourcePhotoPath.isEmpty())
        quick.sourcePhotoPath = task.path;
    RenderHooks stopOnly;
    stopOnly.isCancelled = [this, generation] { return standInOutdated(generation); };
    const bool reuse = !key.isEmpty() && !quick.filter;
    PreviewResult draft = render(quick, stopOnly, reuse ? &standInChain : nullptr, key);
    if (!draft.ok || standInOutdated(generation))
        return false;
    draft.draft = true;
    draft.image = {};
    draft.fullWidth = int(std::max<qint64>(1, roundHalfEven(draft.fullWidth / scale)));
    draft.fullHeight = int(std::max<qint64>(1, roundHalfEven(draft.fullHeight / scale)));
    postStandIn(generation, [generation, draft = std::move(draft)](PreviewWorker* o) {
        Q_EMIT o->draftReady(generation, draft);
    });
    return true;
}

void PreviewWorker::State::process(Task task) {
    const quint64 generation = task.generation;
    if (outdated(generation))
        return;
    const bool pageOnly = task.load && showsPageOnly(task.request);
    // The stand-in first, from a copy sized for the view, so the viewer follows at once; a
    // slider still moving wants nothing more.
    if (!pageOnly && task.request.standInSide > 0) {
        const bool sent = sendStandIn(task);
        if (outdated(generation) || (sent && task.request.standInOnly))
            return;
    }
    QString key;
    if (task.load) {
        const QFileInfo info(task.path);
        const int fitSide = pageOnly ? task.request.maxSide : 0;
        if (!loaded.matches(task.path, task.page, fitSide, info)) {
            loaded = {};
            auto page = loadPage(task.path, task.page, fitSide);
            if (!page) {
                PreviewResult failed;
                failed.error = QString::fromStdString(page.error());
                post(generation, [generation, failed](PreviewWorker* o) {
                    Q_EMIT o->finished(generation, failed);
                });
                return;
            }
            loaded.path = task.path;
            loaded.page = task.page;
            loaded.fitSide = fitSide;
            loaded.size = info.size();
            loaded.modified = info.lastModified();
            loaded.image = std::move(page->image);
            loaded.width = page->width;
            loaded.height = page->height;
        }
        task.request.source = loaded.image;
        if (task.request.sourcePhotoPath.isEmpty())
            task.request.sourcePhotoPath = task.path;
        if (!pageOnly)
            key = pageKey(task.path, task.page, loaded.size, loaded.modified, 0);
    }
    if (outdated(generation))
        return;

    RenderHooks hooks;
    hooks.isCancelled = [this, generation] { return outdated(generation); };
    hooks.status = [this, generation](const QString& text) {
        post(generation,
             [generation, text](PreviewWorker* o) { Q_EMIT o->statusChanged(generation, text); });
    };
    hooks.passProgress = [this, generation](int pass, int passes) {
        post(generation, [generation, pass, passes](PreviewWorker* o) {
            Q_EMIT o->passProgress(generation, pass, passes);
        });
    };
    hooks.chainProgress = [this, generation](int position, int count) {
        post(generation, [generation, position, count](PreviewWorker* o) {
            Q_EMIT o->chainProgress(generation, position, count);
        });
    };
    const bool reuse = !key.isEmpty() && !task.request.filter;
    PreviewResult result = render(task.request, hooks, reuse ? &exactChain : nullptr, key);
    if (pageOnly) { // its size in the file, not the picture's
        result.fullWidth = loaded.width;
        result.fullHeight = loaded.height;
    }
    task.request = {}; // let go of the page's pixels before the result travels
    if (result.cancelled || outdated(generation))
        return;
    post(generation, [generation, result = std::move(result)](PreviewWorker* o) {
        Q_EMIT o->finished(generation, result);
    });
}

PreviewWorker::PreviewWorker(QObject* parent) : QObject(parent), state_(std::make_shared<State>()) {
    qRegisterMetaType<vx::preview::PreviewResult>();
    state_->owner = this;
    state_->thread = std::thread([s = state_] { s->run(); });
}

PreviewWorker::~PreviewWorker() {
    {
        std::lock_guard lock(state_->mutex);
        state_->forget();
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
}

quint64 PreviewWorker::request(PreviewRequest request) {
    Task task;
    task.request = std::move(request);
    std::lock_guard lock(state_->mutex);
    task.generation = state_->next(task.request.standInOnly);
    const quint64 generation = task.generation;
    state_->pending = std::move(task);
    state_->wake.notify_one();
    return generation;
}

quint64 PreviewWorker::requestPhoto(const QString& path, int page, PreviewRequest request) {
    Task task;
    task.request = std::move(request);
    task.load = true;
    task.path = path;
    task.page = page < 1 ? 1 : page;
    std::lock_guard lock(state_->mutex);
    task.generation = state_->next(task.request.standInOnly);
    const quint64 generation = task.generation;
    state_->pending = std::move(task);
    state_->wake.notify_one();
    return generation;
}

void PreviewWorker::cancel() {
    std::lock_guard lock(state_->mutex);
    state_->forget();
}

quint64 PreviewWorker::latestGeneration() const {
    return state_->latest.load();
}

} // namespace vx::preview
