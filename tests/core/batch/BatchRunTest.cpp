#include "core/batch/BatchRun.h"
#include "BatchFixtures.h"
#include "core/batch/BatchTexts.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Resize.h"
#include "platform/imaging/Writers.h"
#include "platform/imaging/effects/Probe.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

using BatchRunTest = BatchFolderTest;

TEST_F(BatchRunTest, EveryPhotoWrittenWithCaptionsProgressAndCompletion) {
    QStringList sources;
    for (int i = 0; i < 8; ++i) {
        sources << in(QStringLiteral("p%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"));
        writePhoto(sources.back(), 40, 30);
    }
    Job job = jobOf(sources, out());
    job.filters.append({"Brightness", false, "10"}); // all unchecked: counted as 0
    Recorder rec;
    const Job done = runJob(job, rec);

    EXPECT_EQ(words(done), QStringList(8, "100 %"));
    EXPECT_EQ(filesIn(out()).size(), 8);
    EXPECT_EQ(rec.photos, sources);
    ASSERT_EQ(rec.progress.size(), 9u);
    EXPECT_EQ(rec.eventsStartingWith("progress").first(), "progress 1 / 8");
    EXPECT_EQ(rec.eventsStartingWith("progress").last(), "progress 8 / 8 end");
    EXPECT_TRUE(rec.events.contains("status Status: Completed."));
    EXPECT_EQ(rec.events.last(), "finished");
    EXPECT_EQ(rec.summary.written, 8);
    EXPECT_FALSE(rec.summary.cancelled);
    // The order a window sees: photo, reading, saving, row, progress; photo by photo.
    const QStringList first = rec.events.mid(1, 5);
    EXPECT_EQ(first,
              QStringList({"photo 0 p0.jpg", "status Status: Reading image...",
                           "status Status: Saving image...", "page 0 0 100 %", "progress 1 / 8"}));
}

// The numbers beside the bar: the share rounded to a whole number with halves upward, and
// "100 %" once the run has ended, also when it ended early.
TEST(BatchTextsTest, ProgressNumbers) {
    const struct {
        BatchProgress progress;
        const char* percent;
        const char* count;
    } cases[] = {
        {{1, 8, false}, "13 %", "1 / 8"}, // 12.5 rounds up
        {{3, 8, false}, "38 %", "3 / 8"}, {{1, 4, false}, "25 %", "1 / 4"},
        {{1, 3, false}, "33 %", "1 / 3"}, {{2, 3, false}, "67 %", "2 / 3"},
        {{8, 8, true}, "100 %", "8 / 8"}, {{0, 0, true}, "100 %", "0 / 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentText(c.progress), c.percent) << c.count;
        EXPECT_EQ(countText(c.progress), c.count);
    }
}

TEST_F(BatchRunTest, MultiPageSourcesOnePerPageAndSinglePageKinds) {
    writeTiffPages(in("scan.TIFF"), 3, 30, 20);
    writeTiffPages(in("one.tif"), 1, 30, 20);
    writeGifFrames(in("uno.gif"), 1, 30, 20);
    writePdfPages(in("ein.Pdf"), {{30, 20}});
    writePhoto(in("photo.tif.bak.png"), 30, 20);
    Job job = jobOf(
        {in("scan.TIFF"), in("one.tif"), in("uno.gif"), in("ein.Pdf"), in("photo.tif.bak.png")},
        out());
    Recorder rec;
    const Job done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList(5, "100 %"));
    EXPECT_EQ(filesIn(out()), QStringList({"ein.jpg", "one.jpg", "photo.jpg", "scan-1.jpg",
                                           "scan-2.jpg", "scan-3.jpg", "uno.jpg"}));
    EXPECT_EQ(sizeOf(out("scan-3.jpg")), std::make_pair(32, 20)); // each page its own
    EXPECT_EQ(rec.eventsStartingWith("page 0").size(), 3);
}

TEST_F(BatchRunTest, SingleDocuments) {
    writeTiffPages(in("t.tif"), 3, 30, 20);
    writeGifFrames(in("g.gif"), 4, 30, 20);
    writePdfPages(in("p.pdf"), {{110, 55}, {55, 110}});
    writePhoto(in("single.png"), 30, 20);

    struct Case {
        int format;
        bool JobSettings::*box;
        QString source;
        QString output;
        int pages;
    };
    for (const Case& c : {Case{8, &JobSettings::chkTIFFSingle, "t.tif", "t.tif", 3},
                          Case{1, &JobSettings::chkGIFSingle, "g.gif", "g.gif", 4},
                          Case{5, &JobSettings::chkPDFSingle, "p.pdf", "p.pdf", 2}}) {
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        Job job = jobOf({in(c.source), in("single.png")}, out());
        job.settings.cboPhotoFormat = c.format;
        job.settings.*c.box = true;
        Recorder rec;
        const Job done = runJob(job, rec);
        EXPECT_EQ(words(done), QStringList({"100 %", "100 %"})) << c.source.toStdString();
        const QString single = QString("single") + c.output.right(4);
        QStringList expected{c.output, single};
        expected.sort();
        EXPECT_EQ(filesIn(out()), expected);
        EXPECT_EQ(pagesOf(out(c.output)), c.pages) << c.source.toStdString();
    }
    // The PDF's pages keep their own sizes (110 DPI in, 110 DPI out).
    EXPECT_EQ(sizeOf(out("p.pdf"), 1), std::make_pair(110, 55));
    EXPECT_EQ(sizeOf(out("p.pdf"), 2), std::make_pair(55, 110));

    // GIF delays from the interval list: "100" ms -> 10, "20" ms -> 2; endless loop.
    for (const auto& [position, delay] : {std::pair{4, 10}, std::pair{0, 2}}) {
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        Job job = jobOf({in("g.gif")}, out());
        job.settings.cboPhotoFormat = 1;
        job.settings.chkGIFSingle = true;
        job.settings.cboGIFFrameInterval = position;
        Recorder rec;
        runJob(job, rec);
        EXPECT_EQ(gifDelays(out("g.gif")), std::vector<int>(4, delay));
        EXPECT_EQ(gifLoopCount(out("g.gif")), 0);
    }

    // Without the box: one file per page.
    QDir(out()).removeRecursively();
    QDir().mkpath(out());
    Job job = jobOf({in("t.tif")}, out());
    job.settings.cboPhotoFormat = 8;
    Recorder rec;
    runJob(job, rec);
    EXPECT_EQ(filesIn(out()), QStringList({"t-1.tif", "t-2.tif", "t-3.tif"}));
}

TEST_F(BatchRunTest, ResizeExamples) {
    struct Case {
        const char* what;
        int w0, h0;
        bool pixel;
        QString width, height;
        bool aspect;
        int format;
        int w, h;
    };
    const Case cases[] = {
        {"percent, halves to even", 333, 201, false, "50", "50", false, 4, 166, 100},
        {"pixels exact", 300, 400, true, "80", "60", false, 4, 80, 60},
        {"aspect: height first, then width", 3000, 4000, true, "800", "600", true, 6, 800, 1067},
    };
    // A JPEG source is decoded reduced where it can be: the sizes come out the same.
    for (const Case& c : cases)
        for (const QString source : {"r.png", "r.jpg"}) {
            SCOPED_TRACE(source.toStdString());
            QDir(out()).removeRecursively();
            QDir().mkpath(out());
            writePhoto(in(source), c.w0, c.h0);
            Job job = jobOf({in(source)}, out());
            JobSettings& s = job.settings;
            s.cboResize = 1;
            s.rbPixel = c.pixel;
            s.rbPercent = !c.pixel;
            s.txtCustomWidth = c.width;
            s.txtCustomHeight = c.height;
            s.chkAspectRatio = c.aspect;
            s.cboPhotoFormat = c.format;
            s.txtDPI = "300";
            Recorder rec;
            runJob(job, rec);
            const QString file = out(c.format == 6 ? "r.png" : "r.jpg");
            EXPECT_EQ(sizeOf(file), std::make_pair(c.w, c.h)) << c.what;
            auto img = vx::imaging::loadImage(file.toStdString());
            ASSERT_TRUE(img.ok());
            EXPECT_NEAR(img->xResolution(), 300, 0.5) << c.what;
        }
}

// A JPEG made small is decoded at a reduced scale (here 1/4) that still covers the output: the
// output is the size asked for, looks like the whole decode resized, and the report gives the
// size in the file.
TEST_F(BatchRunTest, JpegReducedWhileDecodedMatchesTheWholeDecode) {
    writePhoto(in("big.jpg"), 1600, 1200);
    Job job = jobOf({in("big.jpg")}, out());
    JobSettings& s = job.settings;
    s.cboResize = 1;
    s.rbPixel = true;
    s.rbPercent = false;
    s.txtCustomWidth = "390";
    s.txtCustomHeight = "290";
    s.chkAspectRatio = true;
    s.cboPhotoFormat = 6; // PNG: nothing lost in the output itself
    Recorder rec;
    const Job done = runJob(job, rec);
    ASSERT_EQ(words(done), QStringList({"100 %"}));
    EXPECT_EQ(sizeOf(out("big.png")), std::make_pair(390, 292));
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(rec.pages[0].inputWidth, 1600);
    EXPECT_EQ(rec.pages[0].inputHeight, 1200);
    EXPECT_EQ(rec.pages[0].outputWidth, 390);

    auto whole = imaging::loadImage(in("big.jpg").toStdString());
    ASSERT_TRUE(whole) << whole.error();
    auto expected = imaging::resize(whole.value(), 390, 292);
    ASSERT_TRUE(expected) << expected.error();
    auto written = imaging::loadImage(out("big.png").toStdString());
    ASSERT_TRUE(written) << written.error();
    EXPECT_LT(imaging::test::meanDifference(written.value(), expected.value()), 1.0);
    EXPECT_LT(imaging::test::maxDifference(written.value(), expected.value()), 24);
}

TEST_F(BatchRunTest, ResolutionKeptWithoutResizeAndPdfAt110) {
    writePhoto(in("res.png"), 50, 40);
    vx::imaging::Image src = vx::imaging::loadImage(in("res.png").toStdString()).value();
    src.setResolution(300, 150);
    ASSERT_TRUE(
        vx::imaging::writeImage(src, in("res.png").toStdString(), vx::imaging::OutputFormat::Png)
            .ok());
    Job job = jobOf({in("res.png")}, out());
    job.settings.txtDPI = "999"; // ignored without resizing
    Recorder rec;
    runJob(job, rec);
    auto img = vx::imaging::loadImage(out("res.jpg").toStdString());
    ASSERT_TRUE(img.ok());
    EXPECT_NEAR(img->xResolution(), 300, 0.5);
    EXPECT_NEAR(img->yResolution(), 150, 0.5);

    // PDF pages are sized at 110 DPI whatever the DPI box says: read back at 110 DPI they have
    // the pixel size that was written.
    job.settings.cboPhotoFormat = 5;
    job.settings.cboResize = 1;
    job.settings.txtCustomWidth = "88";
    job.settings.txtCustomHeight = "66";
    runJob(job, rec);
    EXPECT_EQ(sizeOf(out("res.pdf")), std::make_pair(88, 66));
}

TEST_F(BatchRunTest, OutputNotWrittenIsFailNotDone) {
    writePhoto(in("a.png"), 30, 20);
    writePhoto(in("big.png"), 300, 300);
    Job job = jobOf({in("a.png"), in("big.png")}, out());
    job.settings.cboResize = 1;
    job.settings.txtDPI = ""; // an empty DPI box: nothing can be written
    Recorder rec;
    Job done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList({"fail", "fail"}));
    ASSERT_EQ(rec.pages.size(), 2u);
    EXPECT_FALSE(rec.pages[0].reason.isEmpty());
    EXPECT_TRUE(filesIn(out()).isEmpty());

    // An encoder that cannot write the combination: CCITT group 4 at 24 bpp.
    job.settings.cboResize = 0;
    job.settings.cboPhotoFormat = 8;
    job.settings.cboTIFFCompression = 4;
    job.settings.cboTIFFColorDepth = 2;
    done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList({"fail", "fail"}));
    EXPECT_TRUE(filesIn(out()).isEmpty());
}

TEST_F(BatchRunTest, CaseOptionRenamesTheWrittenFile) {
    writePhoto(in("Holiday.png"), 30, 20);
    Job job = jobOf({in("Holiday.png")}, out());
    job.settings.cboRename = 1;
    job.settings.txtCustomName = "Holiday";
    job.settings.chkCases = true;
    job.settings.cboCases = 1;
    Recorder rec;
    runJob(job, rec);
    EXPECT_EQ(filesIn(out()), QStringList({"HOLIDAY(01).JPG"}));
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(rec.pages[0].outputPath, out("HOLIDAY(01).JPG"));
}

TEST_F(BatchRunTest, FailedPhotoStillAdvancesTheCounter) {
    writePhoto(in("a.png"), 30, 20);
    writePhoto(in("gone.png"), 30, 20);
    writePhoto(in("c.png"), 30, 20);
    Job job = jobOf({in("a.png"), in("gone.png"), in("c.png")}, out());
    QFile::remove(in("gone.png")); // vanishes between listing and reading
    job.settings.cboRename = 1;
    job.settings.txtCustomName = "[Counter]";
    Recorder rec;
    const Job done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList({"100 %", "fail", "100 %"}));
    EXPECT_EQ(filesIn(out()), QStringList({"01.jpg", "03.jpg"}));
    EXPECT_TRUE(rec.events.contains("status Status: Opening image failed..."));
}

TEST_F(BatchRunTest, SourceReplacedByItsOwnOutputIsReadFirst) {
    writePhoto(in("self.jpg"), 400, 300);
    writePhoto(in("next.jpg"), 400, 300);
    Job job = jobOf({in("self.jpg"), in("next.jpg")}, out());
    job.settings.chkOutputSourceFolder = true;
    job.settings.chkOverwrite = false;
    job.settings.cboResize = 1;
    job.settings.txtCustomWidth = "200";
    job.settings.txtCustomHeight = "150";
    Recorder rec;
    const Job done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList({"100 %", "100 %"}));
    EXPECT_EQ(sizeOf(in("self.jpg")), std::make_pair(200, 150));
    EXPECT_EQ(sizeOf(in("next.jpg")), std::make_pair(200, 150));
    EXPECT_EQ(filesIn(path("in")), QStringList({"next.jpg", "self.jpg"})); // no leftovers
}

TEST_F(BatchRunTest, CompletionActionsOnlyAfterACompletedRun) {
    struct Actions : BatchCompletionActions {
        QStringList calls;
        void openOutputFolder(const QString& folder) override { calls << "open " + folder; }
        void playNotifySound() override { calls << "sound"; }
    };
    writePhoto(in("a.png"), 20, 10);
    Job job = jobOf({in("a.png")}, out());
    job.settings.chkOutputSourceFolder = true; // the folder opened is still txtOutputFolder
    job.settings.chkOpenFolder = true;
    job.settings.chkNotify = true;
    Actions actions;
    {
        BatchRun run(job);
        run.setCompletionActions(&actions);
        run.run();
    }
    EXPECT_EQ(actions.calls, QStringList({"open " + out(), "sound"}));

    actions.calls.clear();
    job.settings.chkOpenFolder = false;
    Recorder rec;
    BatchRun cancelled(job);
    cancelled.setObserver(&rec);
    cancelled.setCompletionActions(&actions);
    cancelled.cancel(); // Cancel before the first photo ends: nothing more runs
    cancelled.run();
    EXPECT_TRUE(actions.calls.isEmpty());
    EXPECT_TRUE(rec.summary.cancelled);
}

// The next photo is read ahead only when this photo's output cannot be that photo: here the
// first output replaces the second source, which must then be read after it was written.
TEST_F(BatchRunTest, PhotoReplacedByAnEarlierOutputIsReadAfterIt) {
    writePhoto(in("a.png"), 100, 50);
    writePhoto(in("a.jpg"), 50, 100);
    Job job = jobOf({in("a.png"), in("a.jpg")}, out());
    job.settings.chkOutputSourceFolder = true;
    job.settings.chkOverwrite = false;
    Recorder rec;
    const Job done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList({"100 %", "100 %"}));
    EXPECT_EQ(sizeOf(in("a.jpg")), std::make_pair(100, 50));
}

// The same through an output folder reached by a symlink: the folders are compared by identity,
// so pages in flight write what a run one page at a time writes.
TEST_F(BatchRunTest, PhotoReplacedByAnEarlierOutputThroughASymlinkedFolder) {
    ASSERT_TRUE(QFile::link(path("in"), path("link")));
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        writePhoto(in("a.png"), 100, 50);
        writePhoto(in("a.jpg"), 50, 100);
        Job job = jobOf({in("a.png"), in("a.jpg")}, path("link"));
        job.settings.chkOverwrite = false;
        Recorder rec;
        BatchRun run(job);
        run.setJobs(jobs);
        run.setObserver(&rec);
        run.run();
        EXPECT_EQ(words(run.job()), QStringList({"100 %", "100 %"}));
        EXPECT_EQ(sizeOf(in("a.jpg")), std::make_pair(100, 50));
        EXPECT_EQ(filesIn(path("in")), QStringList({"a.jpg", "a.png"})); // no leftovers
    }
}

// A watermark image that is missing and a stamp font that is not installed do not stop a photo:
// it is written ("100 %"), and its result names the missing file and the font with the family
// drawn instead, whichever way the photo was encoded.
TEST_F(BatchRunTest, FilterWarningsShowOnWrittenPhotos) {
    writePhoto(in("a.jpg"), 60, 40);
    writePhoto(in("b.jpg"), 60, 40);
    writeTiffPages(in("doc.tif"), 2, 30, 20);
    Job job = jobOf({in("a.jpg"), in("b.jpg"), in("doc.tif")}, out());
    job.settings.chkOverwrite = false; // each run replaces the one before
    job.filters = {{"Watermark Image", true, path("gone/logo.png") + ";100;LeftTop"},
                   {"Watermark Text", true, "Hi;No Such Family Vx;10;FALSE;FALSE;0;0;LeftTop"},
                   {"Date", true, "2;0;No Such Family Vx;10;FALSE;FALSE;0;0;LeftTop"}};
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        Recorder rec;
        BatchRun run(job);
        run.setJobs(jobs);
        run.setObserver(&rec);
        run.run();
        EXPECT_EQ(words(run.job()), QStringList(3, "100 %"));
        ASSERT_EQ(rec.pages.size(), 4u);
        for (const PageResult& r : rec.pages) {
            EXPECT_EQ(r.outcome, PageOutcome::Written);
            const QStringList parts = r.reason.split("; ");
            ASSERT_EQ(parts.size(), 2) << r.reason.toStdString(); // each warning once
            EXPECT_EQ(parts[0], "watermark image not found: " + path("gone/logo.png"));
            EXPECT_TRUE(
                parts[1].startsWith("font \"No Such Family Vx\" is not installed: drawn in"))
                << parts[1].toStdString();
        }
    }
    // An installed font and a watermark image that is there: nothing to say.
    writePhoto(path("logo.png"), 8, 8);
    job.filters = {{"Watermark Image", true, path("logo.png") + ";100;LeftTop"},
                   {"Watermark Text", true, "Hi;DejaVu Sans;10;FALSE;FALSE;0;0;LeftTop"}};
    Recorder rec;
    runJob(job, rec);
    for (const PageResult& r : rec.pages)
        EXPECT_TRUE(r.reason.isEmpty()) << r.reason.toStdString();
}

// A single document that cannot be written has none of its pages reported written: they fail,
// with the reason the document gave.
TEST_F(BatchRunTest, PagesOfADocumentNotWrittenFail) {
    writeTiffPages(in("doc.tif"), 3, 30, 20);
    writeBytes(path("blocked"), "a file where the output folder should be");
    Job job = jobOf({in("doc.tif")}, path("blocked"));
    job.settings.cboPhotoFormat = 1; // GIF: nothing reaches the disk before the document's end
    job.settings.chkGIFSingle = true;
    Recorder rec;
    const Job done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList({"fail"}));
    ASSERT_EQ(rec.pages.size(), 3u);
    for (const PageResult& r : rec.pages) {
        EXPECT_EQ(r.outcome, PageOutcome::Failed) << r.page;
        EXPECT_TRUE(r.reason.startsWith("the document was not written: "))
            << r.reason.toStdString();
    }
    EXPECT_EQ(rec.summary.failed, 3);
    EXPECT_EQ(rec.summary.written, 0);
}
