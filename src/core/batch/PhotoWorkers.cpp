#include "core/batch/PhotoWorkers.h"

namespace vx {

PhotoWorkers::~PhotoWorkers() {
    {
        std::lock_guard lock(m_);
        closing_ = true;
    }
    wake_.notify_all();
    running_.clear(); // each waits for its thread
}

void PhotoWorkers::run(std::function<void()> task) {
    bool start = false;
    {
        std::lock_guard lock(m_);
        tasks_.push_back(std::move(task));
        // A new thread only when none is free to take the task, up to the limit.
        start =
            idle_ < static_cast<int>(tasks_.size()) && static_cast<int>(running_.size()) < threads_;
        if (start)
            running_.emplace_back([this] { work(); });
    }
    if (!start)
        wake_.notify_one();
}

void PhotoWorkers::work() {
    std::unique_lock lock(m_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
        --idle_;
        if (tasks_.empty())
            return; // closing, nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr; // what the task holds goes before the lock is taken again
        imaging::WorkerThread::taskDone();
        lock.lock();
    }
}

} // namespace vx
