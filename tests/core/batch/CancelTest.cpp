#include "BatchFixtures.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace vx;
using namespace vx::test;

using CancelTest = BatchFolderTest;

TEST_F(CancelTest, SingleDocumentIsCompletedThenTheRunStops) {
    writePdfPages(in("doc.pdf"), {{40, 30}, {40, 30}, {40, 30}});
    writePhoto(in("after.png"), 20, 10);
    Job job = jobOf({in("doc.pdf"), in("after.png")}, out());
    job.settings.cboPhotoFormat = 5;
    job.settings.chkPDFSingle = true;
    Recorder rec;
    BatchRun* running = nullptr;
    rec.onEvent = [&](const QString& e) {
        if (e == "page 0 1 100 %")
            running->cancel();
    };
    const Job done = runJob(job, rec, &running);
    EXPECT_EQ(rec.eventsStartingWith("page"),
              QStringList({"page 0 1 100 %", "page 0 2 100 %", "page 0 3 100 %"}));
    EXPECT_EQ(pagesOf(out("doc.pdf")), 3);
    EXPECT_EQ(words(done), QStringList({"100 %", "0 %"}));
    EXPECT_TRUE(rec.events.contains("status Status: Cancelled."));
    EXPECT_EQ(filesIn(out()), QStringList({"doc.pdf"})); // nothing half-written
}

TEST_F(CancelTest, OutsideADocumentThePageLoopEndsAtOnce) {
    writeTiffPages(in("s.tif"), 3, 20, 10);
    Job job = jobOf({in("s.tif")}, out());
    Recorder rec;
    BatchRun* running = nullptr;
    rec.onEvent = [&](const QString& e) {
        if (e.startsWith("page 0 1"))
            running->cancel();
    };
    runJob(job, rec, &running);
    EXPECT_EQ(rec.eventsStartingWith("page"), QStringList({"page 0 1 100 %"}));
    EXPECT_TRUE(rec.summary.cancelled);
}

TEST_F(CancelTest, CancelBeforeTheLastFilterDropsThePhoto) {
    writePhoto(in("a.png"), 20, 10);
    writePhoto(in("b.png"), 20, 10);
    Job job = jobOf({in("a.png"), in("b.png")}, out());
    job.filters = {{"Brightness", true, "10"}, {"Contrast", true, "10"}};
    Recorder rec;
    // One photo at a time, so that the status is seen while the chain runs (a photo encoded
    // ahead shows its statuses once its whole chain is done).
    BatchRun run(job);
    run.setObserver(&rec);
    run.setOverwriteAnswerer(&rec);
    run.setJobs(1);
    rec.onEvent = [&](const QString& e) {
        if (e == "status Status: Applying Filter - Brightness")
            run.cancel();
    };
    run.start();
    run.wait();
    const Job done = run.job();
    EXPECT_FALSE(rec.events.contains("status Status: Applying Filter - Contrast"));
    // A photo with part of its chain is never written.
    EXPECT_EQ(words(done), QStringList({"cancelled", "0 %"}));
    EXPECT_EQ(filesIn(out()), QStringList());
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_TRUE(rec.pages[0].cancelled);
    EXPECT_EQ(rec.pages[0].outcome, PageOutcome::Cancelled);
    EXPECT_EQ(rec.photos.size(), 1u); // the second photo never began
}

TEST_F(CancelTest, CancelAfterTheLastFilterStillWritesThePhoto) {
    writePhoto(in("a.png"), 20, 10);
    writePhoto(in("b.png"), 20, 10);
    Job job = jobOf({in("a.png"), in("b.png")}, out());
    job.filters = {{"Brightness", true, "10"}, {"Contrast", false, "10"}};
    Recorder rec;
    BatchRun* running = nullptr;
    rec.onEvent = [&](const QString& e) {
        if (e == "status Status: Saving image...")
            running->cancel();
    };
    const Job done = runJob(job, rec, &running);
    EXPECT_EQ(words(done), QStringList({"100 %", "0 %"}));
    EXPECT_EQ(filesIn(out()), QStringList({"a.jpg"}));
}

// A filter that runs for minutes on the middle photo: Cancel ends it within moments, whether
// photos are encoded one at a time or ahead; the photo before it stays as an uncancelled run
// writes it, and nothing of the interrupted one is left, temporary files included.
TEST_F(CancelTest, CancelInsideALongFilterEndsTheRunAndLeavesNothingOfThatPhoto) {
    using Clock = std::chrono::steady_clock;
    writePhoto(in("a.png"), 16, 12);
    writePhoto(in("b.png"), 1500, 1000);
    writePhoto(in("c.png"), 16, 12);
    const QList<FilterItem> chain = {{"Smooth", true, "2"}, {"Blur", true, "600"}};
    ASSERT_TRUE(QDir().mkpath(path("ref")));
    {
        Job whole = jobOf({in("a.png")}, path("ref/"));
        whole.filters = chain;
        Recorder rec;
        runJob(whole, rec);
        ASSERT_EQ(filesIn(path("ref")), QStringList({"a.jpg"}));
    }
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        QDir(out()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(out()));
        Job job = jobOf({in("a.png"), in("b.png"), in("c.png")}, out());
        job.filters = chain;
        Recorder rec;
        std::atomic<bool> firstWritten{false};
        rec.onEvent = [&](const QString& e) {
            if (e == "page 0 0 100 %")
                firstWritten = true;
        };
        BatchRun run(job);
        run.setObserver(&rec);
        run.setOverwriteAnswerer(&rec);
        run.setJobs(jobs);
        run.start();
        const Clock::time_point started = Clock::now();
        while (!firstWritten && Clock::now() - started < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(firstWritten);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // well inside b's blur
        const Clock::time_point cancelled = Clock::now();
        run.cancel();
        run.wait();
        EXPECT_LT(Clock::now() - cancelled, std::chrono::seconds(5));
        EXPECT_EQ(words(run.job()), QStringList({"100 %", "cancelled", "0 %"}));
        EXPECT_EQ(filesIn(out()), QStringList({"a.jpg"}));
        EXPECT_EQ(readBytes(out("a.jpg")), readBytes(path("ref/a.jpg")));
        EXPECT_TRUE(rec.summary.cancelled);
        EXPECT_EQ(rec.summary.interrupted, 1);
    }
}

// A single document is completed after a cancel between its pages, with every page's whole
// chain; a cancel that stops one of its filters drops it, pages added before included.
TEST_F(CancelTest, SingleDocumentWithFiltersIsCompletedOrDroppedByWhereTheCancelCame) {
    writePdfPages(in("doc.pdf"), {{40, 30}, {40, 30}, {40, 30}});
    const struct {
        const char* name;
        const char* cancelAt; // the event that cancels, the nth time it comes
        int nth;
        QStringList pages;
        QStringList files;
    } cases[] = {
        {"inside a filter",
         "status Status: Applying Filter - Blur",
         2,
         {"page 0 1 cancelled", "page 0 2 cancelled"},
         {}},
        {"between pages",
         "status Status: Saving image...",
         1,
         {"page 0 1 100 %", "page 0 2 100 %", "page 0 3 100 %"},
         {"doc.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(out()));
        Job job = jobOf({in("doc.pdf")}, out());
        job.settings.cboPhotoFormat = 5;
        job.settings.chkPDFSingle = true;
        job.filters = {{"Blur", true, "2"}};
        Recorder rec;
        BatchRun* running = nullptr;
        int seen = 0;
        rec.onEvent = [&](const QString& e) {
            if (e == c.cancelAt && ++seen == c.nth && running)
                running->cancel();
        };
        runJob(job, rec, &running);
        EXPECT_EQ(rec.eventsStartingWith("page"), c.pages);
        EXPECT_EQ(filesIn(out()), c.files);
        EXPECT_TRUE(rec.summary.cancelled);
        if (!c.files.isEmpty()) {
            EXPECT_EQ(pagesOf(out("doc.pdf")), 3);
        }
    }
}

TEST_F(CancelTest, ReadAheadPhotoIsDroppedWithoutATrace) {
    QStringList sources;
    for (int i = 0; i < 4; ++i) {
        sources << in(QStringLiteral("p%1.png").arg(i));
        writePhoto(sources.back(), 300, 200);
    }
    Job job = jobOf(sources, out());
    Recorder rec;
    BatchRun* running = nullptr;
    rec.onEvent = [&](const QString& e) {
        if (e.startsWith("page 0 "))
            running->cancel();
    };
    const Job done = runJob(job, rec, &running);
    EXPECT_EQ(words(done), QStringList({"100 %", "0 %", "0 %", "0 %"}));
    EXPECT_EQ(filesIn(out()), QStringList({"p0.jpg"})); // no temporary file either
}

// An owner that goes away while a question is open: the run ends as if "Abort" was answered.
TEST_F(CancelTest, DestroyingTheRunEndsAnOpenQuestion) {
    writePhoto(in("a.png"), 20, 10);
    writeBytes(out("a.jpg"), "old");
    struct Silent : OverwriteAnswerer {
        std::atomic<bool> asked{false};
        OverwriteReply kept;
        void askOverwrite(const OverwriteQuestion&, OverwriteReply reply) override {
            kept = reply; // never answered
            asked = true;
        }
    } silent;
    Recorder rec;
    {
        BatchRun run(jobOf({in("a.png")}, out()));
        run.setObserver(&rec);
        run.setOverwriteAnswerer(&silent);
        run.start();
        while (!silent.asked)
            std::this_thread::yield();
    }
    EXPECT_TRUE(rec.summary.cancelled);
    EXPECT_EQ(readBytes(out("a.jpg")), "old");
    silent.kept(OverwriteAnswer::Yes); // a late answer is ignored
}
