// Slices of a job: the command line's K/N, which rows a slice holds, and the promise that the
// slices together write exactly the whole run's files, whatever order they run in.

#include "core/batch/Shard.h"
#include "BatchFixtures.h"
#include "core/batch/BatchRun.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vx;
using namespace vx::test;

TEST(ShardTest, CommandLineValues) {
    qputenv("VX_SHARD_TEST_INDEX", "2");
    qputenv("VX_SHARD_TEST_BAD", "x1");
    struct Case {
        const char* text;
        const char* variable;
        bool ok;
        int index;
        int count;
    };
    // K is 1-based in the text and stored 0-based ("3/3" gives index 2); an empty K takes the
    // index from the named variable as 0-based (2 of 3 is fine, 2 of 2 is not); giving both K and
    // a variable, a non-numeric value or an unset variable all fail.
    const Case cases[] = {
        {"1/3", "", true, 0, 3},
        {"3/3", "", true, 2, 3},
        {"1/1", "", true, 0, 1},
        {"0/3", "", false, 0, 0},
        {"4/3", "", false, 0, 0},
        {"-1/3", "", false, 0, 0},
        {"1/0", "", false, 0, 0},
        {"3", "", false, 0, 0},
        {"/3", "", false, 0, 0},
        {"a/b", "", false, 0, 0},
        {"/3", "VX_SHARD_TEST_INDEX", true, 2, 3},
        {"/2", "VX_SHARD_TEST_INDEX", false, 0, 0}, // index 2 of 2 slices
        {"1/3", "VX_SHARD_TEST_INDEX", false, 0, 0},
        {"/3", "VX_SHARD_TEST_BAD", false, 0, 0},
        {"/3", "VX_SHARD_TEST_UNSET", false, 0, 0},
    };
    for (const Case& c : cases) {
        QString error;
        const auto shard = parseShard(c.text, c.variable, &error);
        SCOPED_TRACE(std::string(c.text) + " " + c.variable);
        ASSERT_EQ(shard.has_value(), c.ok) << error.toStdString();
        if (c.ok) {
            EXPECT_EQ(shard->index, c.index);
            EXPECT_EQ(shard->count, c.count);
        } else {
            // Every rejected text must leave a reason in error.
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(ShardTest, SourcesGoRoundAndRepeatsStayTogether) {
    QList<PhotoItem> photos;
    for (const char* p : {"/in/a.jpg", "/in/b.jpg", "/in/c.jpg", "/in/./a.jpg", "/in/d.jpg"})
        photos.append(PhotoItem::fromPath(p));
    // Each distinct source goes to a slice in turn; "/in/./a.jpg" is counted as the same source as
    // "/in/a.jpg", so it follows a to slice 0 instead of taking a turn.
    const auto rows = [&](int index) { return rowsOfShard(photos, Shard{index, 2}); };
    // Sources a, b, c, d go to slices 0, 1, 0, 1; the second a stays with the first.
    EXPECT_EQ(rows(0), (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(rows(1), (std::vector<bool>{false, true, false, false, true}));
    // A default Shard holds every row.
    EXPECT_EQ(rowsOfShard(photos, Shard{}), std::vector<bool>(5, true));
}

class ShardRunTest : public BatchFolderTest {
protected:
    // Every output file of a folder with its bytes.
    std::map<QString, QByteArray> contents(const QString& folder) const {
        std::map<QString, QByteArray> files;
        for (const QString& name : filesIn(folder))
            files[name] = readBytes(folder + "/" + name);
        return files;
    }
    // The job is taken by value, so setting the folder here leaves the caller's job as it was.
    static void runShards(Job job, const QString& folder, bool atOnce) {
        job.settings.txtOutputFolder = folder;
        ASSERT_TRUE(QDir().mkpath(folder));
        std::vector<std::unique_ptr<BatchRun>> runs;
        for (int k = 0; k < 3; ++k) {
            runs.push_back(std::make_unique<BatchRun>(job));
            runs.back()->setShard(Shard{k, 3});
            // At once, the three slices run side by side on one folder; otherwise each run
            // finishes before the next slice is made.
            if (atOnce)
                runs.back()->start();
            else
                runs.back()->run();
        }
        // Waiting on every run covers both modes, so contents are read only after all slices end.
        for (auto& run : runs)
            run->wait();
    }
};

TEST_F(ShardRunTest, SlicesTogetherWriteTheWholeRunsFiles) {
    writePhoto(in("a.png"), 40, 30);
    writePhoto(in("b.png"), 30, 40);
    writeTiffPages(in("doc.tif"), 3, 32, 24);
    writePhoto(in("c.png"), 36, 20);
    writePhoto(in("d.png"), 20, 36);
    writePhoto(in("e.png"), 24, 24);
    const QStringList sources = {in("a.png"), in("b.png"), in("doc.tif"),
                                 in("c.png"), in("d.png"), in("e.png")};
    struct Mode {
        const char* name;
        int format;
        const char* custom; // rename template; "" keeps the original name
        bool singleDocument;
    };
    const Mode modes[] = {
        {"counter", 4, "[Counter]-[OriginalName]", false},
        {"index suffix and pages", 6, "shot", false},
        {"single document", 8, "[Counter]", true},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        Job job = jobOf(sources, out());
        job.settings.cboPhotoFormat = m.format;
        job.settings.chkTIFFSingle = m.singleDocument;
        // An empty template leaves the rename settings as jobOf set them.
        if (*m.custom) {
            job.settings.cboRename = 1;
            job.settings.txtCustomName = m.custom;
        }
        const QString base = path(QString("out-") + m.name);
        job.settings.txtOutputFolder = base + "/whole";
        ASSERT_TRUE(QDir().mkpath(base + "/whole"));
        BatchRun whole(job);
        // The whole run's files are the reference; six sources give at least six outputs whichever
        // way pages are written.
        whole.run();
        const auto expected = contents(base + "/whole");
        ASSERT_GE(expected.size(), 6u);
        runShards(job, base + "/one-after-another", false);
        EXPECT_EQ(contents(base + "/one-after-another"), expected);
        runShards(job, base + "/at-once", true);
        EXPECT_EQ(contents(base + "/at-once"), expected);
    }
}

TEST_F(ShardRunTest, ASliceNamesItsPhotosAsTheWholeRunDoes) {
    for (const char* n : {"a.png", "b.png", "c.png", "d.png"})
        writePhoto(in(n), 20, 20);
    Job job = jobOf({in("a.png"), in("b.png"), in("c.png"), in("d.png")}, out());
    job.settings.cboRename = 1;
    job.settings.txtCustomName = "[Counter]";
    Recorder rec;
    BatchRun run(job);
    run.setObserver(&rec);
    // Slice 1 of 2 over four distinct sources holds b and d, yet they keep the counters 2 and 4
    // the whole run gives them.
    run.setShard(Shard{1, 2});
    run.run();
    // Rows 2 and 4 (b and d) with the whole run's counters; a and c are not touched.
    EXPECT_EQ(filesIn(out()), QStringList({"02.jpg", "04.jpg"}));
    ASSERT_EQ(rec.pages.size(), 2u);
    // Rows are 0-based positions in the full list, so b and d are rows 1 and 3.
    EXPECT_EQ(rec.pages[0].row, 1);
    EXPECT_EQ(rec.pages[1].row, 3);
    EXPECT_EQ(run.summary().written, 2);
    EXPECT_EQ(run.summary().photos, 2); // this slice's photos, not the rows before them
}
