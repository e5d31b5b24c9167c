#include "core/preview/PreviewService.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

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

// A request for the page's picture with no filter, which may be decoded reduced.
bool showsPageOnly(const PreviewRequest& request) {
    return request.pictureOnly && request.maxSide > 0 && !request.filter && request.chain.isEmpty();
}

} // namespace

struct PreviewWorker::State {
    PreviewWorker* owner = nullptr;
    std::atomic<quint64> latest{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Task> pending; // guarded by mutex
    bool stopping = false;       // guarded by mutex
    std::thread thread;
    LoadedPage loaded; // the worker thread's own

    bool outdated(quint64 generation) const { return latest.load() != generation; }
    void run();
    void process(Task task);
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

void PreviewWorker::State::process(Task task) {
    const quint64 generation = task.generation;
    if (outdated(generation))
        return;
    if (task.load) {
        const QFileInfo info(task.path);
        const int fitSide = showsPageOnly(task.request) ? task.request.maxSide : 0;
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
    }
    if (outdated(generation))
        return;

    if (hasStandIn(task.request)) {
        // The reduced copy first, so the viewer follows a slider at once; then the exact one.
        auto reduced =
            imaging::fitWithin(task.request.source, task.request.maxSide, task.request.maxSide);
        if (reduced) {
            PreviewRequest quick = task.request;
            quick.source = std::move(reduced).value();
            RenderHooks stopOnly;
            stopOnly.isCancelled = [this, generation] { return outdated(generation); };
            PreviewResult draft = render(quick, stopOnly);
            if (draft.ok && !outdated(generation)) {
                draft.draft = true;
                draft.image = {};
                draft.fullWidth = task.request.source.width();
                draft.fullHeight = task.request.source.height();
                post(generation, [generation, draft = std::move(draft)](PreviewWorker* o) {
                    Q_EMIT o->draftReady(generation, draft);
                });
            }
        }
        if (outdated(generation))
            return;
    }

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
    PreviewResult result = render(task.request, hooks);
    if (task.load && showsPageOnly(task.request)) { // its size in the file, not the picture's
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
        state_->latest.fetch_add(1);
        state_->stopping = true;
        state_->pending.reset();
    }
    state_->wake.notify_all();
    state_->thread.join();
}

quint64 PreviewWorker::request(PreviewRequest request) {
    Task task;
    task.request = std::move(request);
    std::lock_guard lock(state_->mutex);
    task.generation = state_->latest.fetch_add(1) + 1;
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
    task.generation = state_->latest.fetch_add(1) + 1;
    const quint64 generation = task.generation;
    state_->pending = std::move(task);
    state_->wake.notify_one();
    return generation;
}

void PreviewWorker::cancel() {
    std::lock_guard lock(state_->mutex);
    state_->latest.fetch_add(1);
    state_->pending.reset();
}

quint64 PreviewWorker::latestGeneration() const {
    return state_->latest.load();
}

} // namespace vx::preview
