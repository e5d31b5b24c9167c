/*
 * Runs a body on a thread started by libvips and waits for it in the destructor. Impl lives on the
 * heap and its address is what the thread reads, so moving a WorkerThread moves only the pointer
 * and the running thread is unaffected.
 */
#include "platform/imaging/WorkerThread.h"

#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/VipsStart.h"

#include <system_error>
#include <vips/vips.h>

namespace vx::imaging {

struct WorkerThread::Impl {
    std::function<void()> body;
    GThread* thread = nullptr;
};

WorkerThread::WorkerThread(std::function<void()> body) : d_(std::make_unique<Impl>()) {
    detail::ensureVipsStarted();
    d_->body = std::move(body);
    // libvips' own thread start marks the thread as its worker and frees the thread's buffers
    // when the body returns.
    const GThreadFunc run = [](gpointer data) -> gpointer {
        static_cast<Impl*>(data)->body();
        return nullptr;
    };
    // d_.get() stays valid across moves, since the move constructor hands over the unique_ptr, not
    // the Impl.
    d_->thread = vips_g_thread_new("vellumix", run, d_.get());
    if (!d_->thread) {
        detail::discardVipsText();
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "cannot start an imaging thread");
    }
}

WorkerThread::WorkerThread(WorkerThread&&) noexcept = default;

void WorkerThread::taskDone() {
    vips_thread_shutdown();
}

WorkerThread::~WorkerThread() {
    // A moved-from object has a null d_ and joins nothing.
    if (d_ && d_->thread)
        g_thread_join(d_->thread);
}

} // namespace vx::imaging
