#include "BatchFixtures.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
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

TEST_F(CancelTest, CancelDuringTheFiltersStillWritesThePhoto) {
    writePhoto(in("a.png"), 20, 10);
    writePhoto(in("b.png"), 20, 10);
    Job job = jobOf({in("a.png"), in("b.png")}, out());
    job.filters = {{"Brightness", true, "10"}, {"Contrast", true, "10"}};
    Recorder rec;
    BatchRun* running = nullptr;
    rec.onEvent = [&](const QString& e) {
        if (e == "status Status: Applying Filter - Brightness")
            running->cancel();
    };
    const Job done = runJob(job, rec, &running);
    EXPECT_FALSE(rec.events.contains("status Status: Applying Filter - Contrast"));
    EXPECT_EQ(words(done), QStringList({"100 %", "0 %"}));
    EXPECT_EQ(filesIn(out()), QStringList({"a.jpg"}));
    EXPECT_EQ(rec.captions.at(0).lblTotalFilter, "Total Filters: 2");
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
