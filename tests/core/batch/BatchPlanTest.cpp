// The plan of a run: the run's own names, and the marks that warn before anything is written.

#include "core/batch/BatchPlan.h"
#include "BatchFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

class BatchPlanTest : public BatchFolderTest {};

TEST_F(BatchPlanTest, NamesAreThoseTheRunWrites) {
    writePhoto(in("a.png"), 30, 20);
    writeTiffPages(in("doc.tif"), 3, 20, 20);
    writePhoto(in("b.png"), 30, 20);
    for (const bool singleDocument : {false, true}) {
        SCOPED_TRACE(singleDocument ? "single document" : "pages");
        Job job = jobOf({in("a.png"), in("doc.tif"), in("b.png")}, out());
        job.settings.cboPhotoFormat = 8;
        job.settings.chkTIFFSingle = singleDocument;
        job.settings.cboRename = 1;
        job.settings.txtCustomName = "[Counter]_[OriginalName]";
        job.settings.chkCases = true;
        job.settings.cboCases = 1;
        job.settings.txtOutputFolder = path(singleDocument ? "doc" : "pages");
        const BatchPlan plan = BatchPlan::of(job);
        EXPECT_FALSE(plan.anyMarked());
        EXPECT_FALSE(QFileInfo::exists(job.settings.txtOutputFolder)); // nothing written

        ASSERT_TRUE(QDir().mkpath(job.settings.txtOutputFolder));
        Recorder rec;
        runJob(job, rec);
        QStringList planned, written;
        for (const PlannedOutput& p : plan.outputs())
            planned << p.pageText() + " " + p.outputPath;
        for (const PageResult& r : rec.pages) {
            // A document is one output: its pages all report the document's path.
            if (singleDocument && r.page > 1)
                continue;
            const QString page = r.page == 0      ? QString()
                                 : singleDocument ? QString("1-%1").arg(r.pageCount)
                                                  : QString("%1/%2").arg(r.page).arg(r.pageCount);
            written << page + " " + r.outputPath;
        }
        EXPECT_EQ(planned, written);
    }
}

TEST_F(BatchPlanTest, Marks) {
    writePhoto(in("a.png"), 30, 20);
    writePhoto(in("done.png"), 30, 20);
    writePhoto(out("done.jpg"), 10, 10);
    ASSERT_TRUE(QDir().mkpath(path("other")));
    writePhoto(path("other/a.png"), 30, 20);
    writeBytes(in("broken.png"), "not a photo");
    writePhoto(in("self.jpg"), 30, 20);
    Job job = jobOf({in("a.png"), in("done.png"), path("other/a.png"), in("broken.png")}, out());
    Job self = jobOf({in("self.jpg")}, out());
    self.settings.chkOutputSourceFolder = true;

    const BatchPlan plan = BatchPlan::of(job);
    ASSERT_EQ(plan.outputs().size(), 4);
    EXPECT_TRUE(plan.anyMarked());
    EXPECT_FALSE(plan.outputs()[0].marked());
    EXPECT_EQ(plan.marks(1, ExistingOutput::Skipped), QStringList({"exists (skipped)"}));
    EXPECT_EQ(plan.marks(1, existingOutputOf(job)), QStringList({"exists (asked)"}));
    EXPECT_EQ(plan.outputs()[2].sameAs, 0);
    EXPECT_EQ(plan.marks(2, ExistingOutput::Asked), QStringList({"same output as " + in("a.png")}));
    ASSERT_EQ(plan.marks(3, ExistingOutput::Asked).size(), 1);
    EXPECT_TRUE(plan.marks(3, ExistingOutput::Asked)[0].startsWith("cannot open: "));

    const BatchPlan selfPlan = BatchPlan::of(self);
    EXPECT_EQ(selfPlan.marks(0, ExistingOutput::Replaced),
              QStringList({"exists (replaced)", "replaces its source"}));
}

// "Keep subfolders": every output keeps the subfolder its source has below the deepest folder
// holding the job's photos, in the plan and in the run (one page at a time and ahead), and
// names that meet only in one flat folder stay apart.
TEST_F(BatchPlanTest, KeptSubfoldersInPlanAndRun) {
    const QStringList sources = {in("shoot/a/x.jpg"), in("shoot/b/c/y.png"), in("shoot/z.jpg"),
                                 in("shoot/b/x.jpg")};
    for (const QString& source : sources) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(source).absolutePath()));
        writePhoto(source, 30, 20);
    }
    const QStringList expected = {out("a/x.jpg"), out("b/c/y.jpg"), out("z.jpg"), out("b/x.jpg")};
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        ASSERT_TRUE(QDir(out()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(out()));
        Job job = jobOf(sources, out());
        job.settings.chkKeepFolders = true;
        const BatchPlan plan = BatchPlan::of(job);
        EXPECT_FALSE(plan.anyMarked());
        QStringList planned;
        for (const PlannedOutput& p : plan.outputs())
            planned << p.outputPath;
        EXPECT_EQ(planned, expected);

        Recorder rec;
        BatchRun run(job);
        run.setJobs(jobs);
        run.setObserver(&rec);
        run.run();
        QStringList written;
        for (const PageResult& r : rec.pages)
            written << r.outputPath;
        EXPECT_EQ(written, expected);
        for (const QString& path : expected)
            EXPECT_EQ(sizeOf(path), std::make_pair(30, 20)) << path.toStdString();
    }

    // Without the tree the two x.jpg meet, and the plan says so.
    Job flat = jobOf(sources, out());
    const BatchPlan plan = BatchPlan::of(flat);
    ASSERT_EQ(plan.outputs().size(), 4);
    EXPECT_EQ(plan.outputs()[3].sameAs, 0);
    EXPECT_EQ(plan.outputs()[3].outputPath, out("x.jpg"));
}

// "Same file" is decided by identity: an output folder reached through a symlink, or named with
// "..", is the folder it leads to.
TEST_F(BatchPlanTest, SameFilesThroughSymlinksAndDotDot) {
    writePhoto(in("a.png"), 30, 20);
    writePhoto(in("a.jpg"), 30, 20);
    ASSERT_TRUE(QFile::link(path("in"), path("link")));
    Job job = jobOf({in("a.png"), in("a.jpg"), in("a.jpg")}, path("link"));
    job.photos[2] = PhotoItem::fromPath(path("out/../in/a.jpg"));
    const BatchPlan plan = BatchPlan::of(job);
    ASSERT_EQ(plan.outputs().size(), 3);
    EXPECT_FALSE(plan.outputs()[0].replacesSource);
    EXPECT_TRUE(plan.outputs()[0].exists); // in/a.jpg, through the link
    EXPECT_TRUE(plan.outputs()[1].replacesSource);
    EXPECT_EQ(plan.outputs()[1].sameAs, 0);
    EXPECT_TRUE(plan.outputs()[2].replacesSource);
    EXPECT_EQ(plan.outputs()[2].sameAs, 0);
}

// What the filter chain will warn about on every photo is marked on every output: a watermark
// image that is not there, a stamp font that is not installed (with the family drawn instead).
TEST_F(BatchPlanTest, ChainWarningsMarkEveryOutput) {
    writePhoto(in("a.png"), 30, 20);
    writeTiffPages(in("doc.tif"), 2, 20, 20);
    writePhoto(path("logo.png"), 8, 8);
    Job job = jobOf({in("a.png"), in("doc.tif")}, out());
    job.filters = {{"Watermark Image", true, path("gone.png") + ";100;LeftTop"},
                   {"Watermark Image", true, path("logo.png") + ";100;LeftTop"},
                   {"Watermark Image", false, path("off.png") + ";100;LeftTop"},
                   {"Watermark Text", true, "Hi;No Such Family Vx;10;FALSE;FALSE;0;0;LeftTop"},
                   {"Watermark Text", true, "Hi;DejaVu Sans;10;FALSE;FALSE;0;0;LeftTop"}};
    const BatchPlan plan = BatchPlan::of(job);
    ASSERT_EQ(plan.outputs().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList marks = plan.marks(i, ExistingOutput::Asked);
        ASSERT_EQ(marks.size(), 2) << marks.join(" | ").toStdString();
        EXPECT_EQ(marks[0], "watermark image not found: " + path("gone.png"));
        EXPECT_TRUE(marks[1].startsWith("font \"No Such Family Vx\" is not installed: drawn in \""))
            << marks[1].toStdString();
        EXPECT_FALSE(marks[1].endsWith("in \"\"")) << marks[1].toStdString();
    }
}
