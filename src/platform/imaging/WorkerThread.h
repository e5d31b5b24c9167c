#pragma once

// A thread for imaging work that lasts (a batch's encoding threads). libvips counts it as one of
// its own workers: the pictures computed on it keep their buffers to the thread and reuse them
// from strip to strip, where every other thread shares one set of buffers under one process-wide
// lock and registers a handler on every picture to free them.

#include <functional>
#include <memory>

namespace vx::imaging {

class WorkerThread {
public:
    // Starts the thread running `body`; throws std::system_error when no thread can be made,
    // as std::thread does.
    explicit WorkerThread(std::function<void()> body);
    // Waits for the body to return.
    ~WorkerThread();
    WorkerThread(WorkerThread&&) noexcept;
    WorkerThread& operator=(WorkerThread&&) = delete;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Frees the buffers libvips keeps for the calling thread; a worker calls it after each task,
    // whose pictures are gone then (libvips' own pool does so after each of its tasks).
    static void taskDone();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace vx::imaging
