#pragma once

#include "platform/imaging/WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace vx {

// The threads a run encodes photos on: started as the first photos are handed out and kept for
// the whole run, so that a job of thousands of small photos does not start a thread for each.
// They are imaging threads, which keep libvips' pixel buffers to themselves.
// Tasks start in the order they were given; a task never waits for another.
class PhotoWorkers {
public:
    explicit PhotoWorkers(int threads = 1) : threads_(threads < 1 ? 1 : threads) {}
    // Waits for the tasks given (whoever gave them has already stopped waiting for those it
    // gave up on: they return at once) and ends the threads.
    ~PhotoWorkers();
    PhotoWorkers(const PhotoWorkers&) = delete;
    PhotoWorkers& operator=(const PhotoWorkers&) = delete;

    // The most threads; set before the first task.
    void setThreads(int threads) { threads_ = threads < 1 ? 1 : threads; }
    int threads() const { return threads_; }

    // Runs `task` on one of the threads.
    void run(std::function<void()> task);

private:
    void work();

    int threads_;
    std::mutex m_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    int idle_ = 0;
    bool closing_ = false;
    std::vector<imaging::WorkerThread> running_;
};

} // namespace vx
