/*
 * Tests what happens when an output file already exists: whether the user is asked, and how Yes,
 * Skip, Yes to All, Skip All and Abort act on photos, pages and single documents. The Recorder
 * both observes the run and answers its questions, taking them from its script queue or from a
 * standing answer, so each test sets the answers before starting. Outputs pre-written with "old"
 * show afterwards whether they were replaced. OverwriteDecision is also tested alone for which
 * answers it remembers until endRun.
 */
#include "BatchFixtures.h"
#include "core/batch/OverwriteDecision.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace vx;
using namespace vx::test;
using A = OverwriteAnswer;

namespace {

class OverwriteTest : public BatchFolderTest {
protected:
    // Writes "old" into an output name, so untouched can later tell a kept file from a rewritten
    // one.
    void touch(const QString& name) { writeBytes(out(name), "old"); }
    bool untouched(const QString& name) { return readBytes(out(name)) == "old"; }
    // Writes a.png, b.png and c.png at 20 x 10 and builds a job that writes them into out().
    Job threePhotos() {
        QStringList sources;
        for (const char* n : {"a.png", "b.png", "c.png"}) {
            writePhoto(in(n), 20, 10);
            sources << in(n);
        }
        return jobOf(sources, out());
    }
};

} // namespace

TEST_F(OverwriteTest, NoPromptReplacesWithoutAQuestion) {
    Job job = threePhotos();
    // With the prompt box off, an existing output is replaced and the answerer is never called.
    job.settings.chkOverwrite = false;
    touch("a.jpg");
    Recorder rec;
    EXPECT_EQ(words(runJob(job, rec)), QStringList(3, "100 %"));
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_FALSE(untouched("a.jpg"));
}

TEST_F(OverwriteTest, YesToAllHoldsForTheRunOnly) {
    Job job = threePhotos();
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
        touch(n);
    Recorder rec;
    rec.script = {A::YesAll};
    // One YesAll covers all three outputs, so only a.jpg is asked about.
    EXPECT_EQ(words(runJob(job, rec)), QStringList(3, "100 %"));
    ASSERT_EQ(rec.questions.size(), 1);
    EXPECT_EQ(rec.questions[0],
              "Image " + out("a.jpg") + " already exists.\r\nDo you want to overwrite it?");
    // The remembered answer ends with the run, so the same job run again asks about each existing
    // output.
    Recorder next; // a new run asks again
    next.script = {A::Skip, A::Skip, A::Skip};
    EXPECT_EQ(words(runJob(job, next)), QStringList(3, "skip"));
    EXPECT_EQ(next.questions.size(), 3);
    EXPECT_TRUE(next.events.contains("status Status: Image Processing Skipped..."));
}

TEST_F(OverwriteTest, SkipAllSkipsOnlyExistingOutputs) {
    Job job = threePhotos();
    touch("a.jpg");
    touch("c.jpg");
    Recorder rec;
    rec.script = {A::SkipAll};
    // SkipAll is answered at a.jpg and then applied unasked to c.jpg, while b.jpg did not exist
    // and is written.
    EXPECT_EQ(words(runJob(job, rec)), QStringList({"skip", "100 %", "skip"}));
    EXPECT_EQ(rec.questions.size(), 1);
    EXPECT_TRUE(untouched("a.jpg") && untouched("c.jpg"));
}

TEST_F(OverwriteTest, PagesAskedOnePerExistingPageOutput) {
    writeTiffPages(in("s.tif"), 3, 20, 10);
    Job job = jobOf({in("s.tif")}, out());
    touch("s-1.jpg");
    touch("s-3.jpg");
    Recorder rec;
    // Pages are asked about one at a time in page order. Skip keeps s-1.jpg, page 2 has no
    // existing output and is not asked about, and Yes replaces s-3.jpg. The source row still ends
    // at 100 %.
    rec.script = {A::Skip, A::Yes};
    const Job done = runJob(job, rec);
    EXPECT_EQ(rec.eventsStartingWith("question"),
              QStringList({"question " + out("s-1.jpg"), "question " + out("s-3.jpg")}));
    EXPECT_EQ(rec.eventsStartingWith("page"),
              QStringList({"page 0 1 skip", "page 0 2 100 %", "page 0 3 100 %"}));
    EXPECT_TRUE(untouched("s-1.jpg"));
    EXPECT_FALSE(untouched("s-3.jpg"));
    EXPECT_EQ(words(done), QStringList({"100 %"}));
}

TEST_F(OverwriteTest, SingleDocumentAsksOnceForAllPages) {
    writeTiffPages(in("s.tif"), 3, 20, 10);
    Job job = jobOf({in("s.tif")}, out());
    job.settings.cboPhotoFormat = 8;
    job.settings.chkTIFFSingle = true;
    // In single-document mode the only question is about s.tif, and its answer covers all three
    // pages.
    touch("s.tif");

    Recorder skip;
    skip.script = {A::Skip};
    runJob(job, skip);
    EXPECT_EQ(skip.questions.size(), 1);
    EXPECT_EQ(skip.eventsStartingWith("page"),
              QStringList({"page 0 1 skip", "page 0 2 skip", "page 0 3 skip"}));
    EXPECT_TRUE(untouched("s.tif"));

    Recorder yes;
    yes.script = {A::Yes};
    runJob(job, yes);
    EXPECT_EQ(yes.questions.size(), 1);
    EXPECT_EQ(pagesOf(out("s.tif")), 3);
}

TEST_F(OverwriteTest, AbortOnTheFirstPageOfADocument) {
    writeTiffPages(in("s.tif"), 3, 20, 10);
    writePhoto(in("later.png"), 20, 10);
    Job job = jobOf({in("s.tif"), in("later.png")}, out());
    job.settings.cboPhotoFormat = 8;
    job.settings.chkTIFFSingle = true;
    touch("s.tif");
    Recorder rec;
    // Abort marks every page of the document skipped, leaves the next photo at 0 % and reports the
    // run as cancelled.
    rec.script = {A::Abort};
    const Job done = runJob(job, rec);
    EXPECT_EQ(rec.eventsStartingWith("page"),
              QStringList({"page 0 1 skip", "page 0 2 skip", "page 0 3 skip"}));
    EXPECT_EQ(words(done), QStringList({"skip", "0 %"}));
    EXPECT_TRUE(untouched("s.tif"));
    EXPECT_TRUE(rec.events.contains("status Status: Cancelled."));
    EXPECT_TRUE(rec.summary.cancelled);
}

TEST_F(OverwriteTest, AbortOnASinglePagePhotoStopsTheRun) {
    Job job = threePhotos();
    touch("b.jpg");
    Recorder rec;
    rec.script = {A::Abort};
    const Job done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList({"100 %", "skip", "0 %"}));
    EXPECT_FALSE(QFileInfo::exists(out("c.jpg")));
    // The bar and labels still end full after a cancelled run.
    ASSERT_FALSE(rec.progress.empty());
    EXPECT_EQ(rec.eventsStartingWith("progress").last(), "progress 3 / 3 end");
}

TEST_F(OverwriteTest, OutputRenamedByTheCaseOptionIsFound) {
    Job job = threePhotos();
    job.settings.chkCases = true;
    job.settings.cboCases = 1;
    // The case option upper-cases output names, so the existence check has to find A.JPG, not
    // a.jpg.
    touch("A.JPG"); // left by an earlier run with UPPERCASES
    Recorder rec;
    rec.script = {A::Skip};
    EXPECT_EQ(words(runJob(job, rec)), QStringList({"skip", "100 %", "100 %"}));
    EXPECT_TRUE(untouched("A.JPG"));
}

TEST_F(OverwriteTest, WithoutAnAnswererExistingOutputsAreKept) {
    Job job = threePhotos();
    touch("a.jpg");
    BatchRun run(job);
    // run() works on this thread with no answerer set, and the existing output is then kept as
    // with Skip.
    run.run();
    EXPECT_EQ(words(run.job()), QStringList({"skip", "100 %", "100 %"}));
    EXPECT_TRUE(untouched("a.jpg"));
}

TEST(OverwriteDecision, RememberedAnswers) {
    OverwriteDecision d(true, false);
    int asked = 0;
    auto ask = [&](A a) {
        return [&asked, a] {
            ++asked;
            return a;
        };
    };
    const auto yes = [] { return true; };
    // Yes is not remembered, but SkipAll is stored and then skips the next existing output without
    // asking. An output that does not exist is processed unasked, which is why only two questions
    // are counted.
    EXPECT_TRUE(d.decide(0, yes, ask(A::Yes)).process);
    EXPECT_EQ(d.strOverwriteResponse, std::nullopt);
    EXPECT_FALSE(d.decide(0, yes, ask(A::SkipAll)).process);
    EXPECT_EQ(d.strOverwriteResponse, A::SkipAll);
    EXPECT_FALSE(d.decide(0, yes, ask(A::Yes)).process); // no question
    EXPECT_TRUE(d.decide(
                     0, [] { return false; }, ask(A::Yes))
                    .process);
    EXPECT_EQ(asked, 2);
    d.endRun();
    EXPECT_EQ(d.strOverwriteResponse, std::nullopt);
    // Abort sets abort with process false and, unlike SkipAll, is not remembered.
    const auto v = d.decide(0, yes, ask(A::Abort));
    EXPECT_TRUE(v.abort);
    EXPECT_FALSE(v.process);
    EXPECT_EQ(d.strOverwriteResponse, std::nullopt);
}

// Photos whose output exists and is skipped without a question ("Skip" as the command line's
// standing answer, or "Skip All" answered) are decided before they are read: nothing of theirs
// is encoded, so the output folder sees a temporary file only for each photo written (nine). The
// questions, their order and the outcomes stay those of a run that reads them.
TEST_F(OverwriteTest, OutputsSkippedUnaskedAreNotEncodedFirst) {
    struct Case {
        const char* what;
        std::optional<A> standing;
        std::deque<A> script;
        int questions;
        // Counts IN_CREATE events in the output folder during the run.
        int created; // temporary files made in the output folder
    };
    const Case cases[] = {
        {"standing Skip", A::Skip, {}, 11, 9},
        // The photo asked about was encoded ahead before its question, as it always was.
        {"Skip All on the first", std::nullopt, {A::SkipAll}, 1, 10},
    };
    QStringList sources;
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("p%1").arg(i, 2, 10, QChar(u'0'));
        writePhoto(in(name + ".jpg"), 64, 48);
        sources << in(name + ".jpg");
        // One existing output early, then a run of them past what is encoded ahead.
        const bool exists = i == 1 || i >= 10;
        expected << (exists ? "skip" : "100 %");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        for (int i = 0; i < 20; ++i)
            if (expected[i] == "skip")
                touch(QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar(u'0')));
        // Non-blocking, so the read loop below stops once the queued events are drained instead of
        // waiting.
        const int watch = inotify_init1(IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(out()).constData(), IN_CREATE), 0);

        Recorder rec;
        rec.standing = c.standing;
        rec.script = c.script;
        BatchRun run(jobOf(sources, out()));
        // Two jobs let later photos be encoded ahead while an earlier one waits for its question.
        run.setJobs(2);
        run.setObserver(&rec);
        run.setOverwriteAnswerer(&rec);
        run.run();

        int created = 0;
        alignas(inotify_event) char buffer[4096];
        // Each event is a fixed header followed by len bytes of name, so the cursor steps over
        // both; every event counts as one created file.
        for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                ++created;
                at += sizeof(inotify_event) + event->len;
            }
        }
        close(watch);
        EXPECT_EQ(words(run.job()), expected);
        EXPECT_EQ(rec.questions.size(), c.questions);
        if (c.standing) { // asked about every existing output, in list order
            EXPECT_EQ(rec.eventsStartingWith("question").first(), "question " + out("p01.jpg"));
        }
        EXPECT_EQ(created, c.created);
        for (int i = 0; i < 20; ++i) {
            if (expected[i] == "skip") {
                EXPECT_TRUE(untouched(QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar(u'0')))) << i;
            }
        }
    }
}
