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
