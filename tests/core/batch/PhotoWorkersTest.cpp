// The run's encoding threads: a few threads for any number of photos, every task run.

#include "core/batch/PhotoWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vips/vips8>

using namespace vx;

namespace {

TEST(PhotoWorkersTest, ManyTasksShareTheThreadsAndAllRunBeforeTheEnd) {
    struct Case {
        int threads;
        int tasks;
    };
    for (const Case c : {Case{1, 50}, Case{2, 500}, Case{4, 300}}) {
        SCOPED_TRACE(c.threads);
        std::mutex m;
        std::set<std::thread::id> seen;
        std::atomic<int> ran{0};
        {
            PhotoWorkers workers(c.threads);
            for (int i = 0; i < c.tasks; ++i)
                workers.run([&] {
                    {
                        std::lock_guard lock(m);
                        seen.insert(std::this_thread::get_id());
                    }
                    ++ran;
                });
        } // the end waits for every task given
        EXPECT_EQ(ran.load(), c.tasks);
        EXPECT_GE(seen.size(), 1u);
        EXPECT_LE(seen.size(), std::size_t(c.threads));
        EXPECT_EQ(seen.count(std::this_thread::get_id()), 0u) << "never on the caller's thread";
    }
}

// One thread: tasks start in the order given, and a slow task holds the later ones back rather
// than a new thread being started for them.
TEST(PhotoWorkersTest, OneThreadRunsTasksInTheirOrder) {
    std::vector<int> order;
    std::mutex m;
    {
        PhotoWorkers workers(1);
        for (int i = 0; i < 20; ++i)
            workers.run([&, i] {
                if (i == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                std::lock_guard lock(m);
                order.push_back(i);
            });
    }
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[std::size_t(i)], i);
}

// Tasks run on threads libvips counts as its workers (their pixel buffers are their own), and
// pictures computed by one task after another come out right when each task's buffers are
// freed at its end.
TEST(PhotoWorkersTest, TasksRunAsLibvipsWorkers) {
    if (VIPS_INIT("test_batch") != 0)
        FAIL() << "cannot start libvips";
    std::atomic<int> asWorker{0};
    std::atomic<int> right{0};
    constexpr int kTasks = 40;
    {
        PhotoWorkers workers(2);
        for (int i = 0; i < kTasks; ++i)
            workers.run([&, i] {
                if (vips_thread_isvips())
                    ++asWorker;
                const vips::VImage picture =
                    (vips::VImage::black(300, 200) + i).cast(VIPS_FORMAT_UCHAR).resize(0.5);
                if (picture.avg() == double(i))
                    ++right;
            });
    }
    EXPECT_EQ(asWorker.load(), kTasks);
    EXPECT_EQ(right.load(), kTasks);
}

} // namespace
