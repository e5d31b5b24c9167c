// The run's report: one record per page, in both formats, on disk as soon as it is decided.

#include "core/batch/BatchReport.h"
#include "BatchFixtures.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <vips/vips8>

using namespace vx;
using namespace vx::test;

class BatchReportTest : public BatchFolderTest {
protected:
    // Reads the file as UTF-8 and drops empty pieces, so the trailing newline adds no entry: the
    // count is the number of records, plus one for a CSV header.
    static QStringList linesOf(const QString& file) {
        return QString::fromUtf8(readBytes(file)).split('\n', Qt::SkipEmptyParts);
    }
    // The records of a run of the job with `jobs` pages in flight, into an emptied output folder.
    std::vector<PageResult> recordsOf(const Job& job, int jobs) {
        // Empties the output folder first, because an output left by an earlier call would be
        // found in place and could change how a page is decided (see skip.jpg below).
        for (const QString& f : filesIn(out()))
            QFile::remove(out(f));
        Recorder rec;
        BatchRun run(job);
        run.setJobs(jobs);
        run.setObserver(&rec);
        run.run();
        // The Recorder, set as the run's observer, has collected one PageResult per page.
        return rec.pages;
    }
};

// Four sources make five records: a.png, doc.tif's two pages, skip.png and the unreadable file;
// a.png is resized to 200 x 150 pixels.
TEST_F(BatchReportTest, OneRecordPerPageFlushedAsItIsDecided) {
    writePhoto(in("a.png"), 400, 300);
    writeTiffPages(in("doc.tif"), 2, 64, 48);
    writePhoto(in("skip.png"), 30, 20);
    // An output already at skip.png's destination makes that photo "skipped".
    writePhoto(out("skip.jpg"), 10, 10);
    // The comma and quotes in the name test CSV quoting; the bytes are not an image, so the page
    // fails.
    writeBytes(in("bad, \"odd\".png"), "not a photo");
    Job job = jobOf({in("a.png"), in("doc.tif"), in("skip.png"), in("bad, \"odd\".png")}, out());
    job.settings.cboResize = 1;
    job.settings.txtCustomWidth = "200";
    job.settings.txtCustomHeight = "150";
    // The same job runs once per format, which the report picks from the file's extension.
    for (const QString name : {"report.csv", "report.jsonl"}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = path(name);
        BatchReport report;
        QString error;
        ASSERT_TRUE(report.open(file, &error)) << error.toStdString();
        // Each record is in the file when the next page starts.
        QList<int> linesAtPhotoStart;
        // photoStarted comes once per source, not once per page, so it counts the lines written
        // before each photo begins.
        struct Watch : BatchObserver {
            QString file;
            QList<int>* counts;
            void photoStarted(int, const QString&) override {
                counts->append(linesOf(file).size());
            }
        } watch;
        watch.file = file;
        watch.counts = &linesAtPhotoStart;
        ObserverList observers;
        observers.add(&report);
        observers.add(&watch);
        BatchRun run(job);
        run.setObserver(&observers);
        run.run();
        const bool csv = name.endsWith(".csv");
        const int header = csv ? 1 : 0;
        // With the CSV header (1): at a.png 1 line; at doc.tif 2 (a.png's record); at skip.png 4
        // (both doc.tif pages); at the bad file 5. JSON Lines gives the same without the header.
        EXPECT_EQ(linesAtPhotoStart, QList<int>({header, header + 1, header + 3, header + 4}));

        const QStringList lines = linesOf(file);
        ASSERT_EQ(lines.size(), header + 5);
        if (csv) {
            EXPECT_EQ(lines[0], BatchReport::csvHeader());
            // CSV columns: source, page, output, outcome, reason, bytes, input width, input
            // height, output width, output height, milliseconds, format. A single-page source has
            // page 0.
            EXPECT_TRUE(lines[1].startsWith(in("a.png") + ",0," + out("a.jpg") + ",written,,"))
                << lines[1].toStdString();
            EXPECT_TRUE(lines[1].contains(",400,300,200,150,")) << lines[1].toStdString();
            // A multi-page source numbers its pages from 1 and its outputs with a "-N" suffix.
            EXPECT_TRUE(lines[2].startsWith(in("doc.tif") + ",1," + out("doc-1.jpg") + ",written"));
            EXPECT_TRUE(lines[4].startsWith(in("skip.png") + ",0," + out("skip.jpg") + ",skipped"));
            // A field with a comma or a quote is quoted, its quotes doubled.
            EXPECT_TRUE(lines[5].startsWith("\"" + in("bad, \"\"odd\"\".png") + "\",0,"))
                << lines[5].toStdString();
            EXPECT_TRUE(lines[5].contains(",failed,")) << lines[5].toStdString();
        } else {
            const QJsonObject first = QJsonDocument::fromJson(lines[0].toUtf8()).object();
            EXPECT_EQ(first["source"].toString(), in("a.png"));
            EXPECT_EQ(first["outcome"].toString(), "written");
            EXPECT_EQ(first["input_width"].toInt(), 400);
            EXPECT_EQ(first["output_height"].toInt(), 150);
            EXPECT_EQ(first["output_bytes"].toInteger(), QFileInfo(out("a.jpg")).size());
            EXPECT_EQ(first["output_format"].toString(), "JPG");
            const QJsonObject page2 = QJsonDocument::fromJson(lines[2].toUtf8()).object();
            EXPECT_EQ(page2["page"].toInt(), 2);
            // The second page is 64 + 1 = 65 wide.
            EXPECT_EQ(page2["input_width"].toInt(), 65); // the fixture widens each page by one
            const QJsonObject bad = QJsonDocument::fromJson(lines[4].toUtf8()).object();
            EXPECT_EQ(bad["outcome"].toString(), "failed");
            EXPECT_FALSE(bad["reason"].toString().isEmpty());
            // A failed page wrote nothing, so its output_bytes is 0 rather than absent.
            EXPECT_EQ(bad["output_bytes"].toInteger(), 0);
        }
        // The written outputs are removed so the JSON Lines pass writes them again. skip.jpg
        // stays, so skip.png is skipped again.
        for (const char* n : {"a.jpg", "doc-1.jpg", "doc-2.jpg"})
            QFile::remove(out(n));
    }
}

// The run is cancelled as soon as a.png's record is decided; b.png and c.png never start.
TEST_F(BatchReportTest, ACancelledRunAccountsForEveryPhoto) {
    for (const char* n : {"a.png", "b.png", "c.png"})
        writePhoto(in(n), 30, 20);
    Job job = jobOf({in("a.png"), in("b.png"), in("c.png")}, out());
    BatchRun run(job);
    BatchReport report;
    QString error;
    ASSERT_TRUE(report.open(path("r.csv"), &error));
    struct CancelAfterFirst : BatchObserver {
        BatchRun* run = nullptr;
        // cancel() is called from inside the run's own callback, so the run stops after this page.
        void pageFinished(const PageResult&) override { run->cancel(); }
    } cancel;
    cancel.run = &run;
    ObserverList observers;
    observers.add(&report);
    observers.add(&cancel);
    run.setObserver(&observers);
    run.run();
    ASSERT_TRUE(run.summary().cancelled);
    // After the run, the photos with no record each get a "cancelled, not reached" record with an
    // empty output path.
    report.addUnreached(job.photos, {});
    const QStringList lines = linesOf(path("r.csv"));
    // Header plus a.png, b.png and c.png.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains(",written,"));
    EXPECT_TRUE(lines[2].startsWith(in("b.png") + ",0,,cancelled,not reached,"));
    EXPECT_TRUE(lines[3].startsWith(in("c.png") + ",0,,cancelled,not reached,"));
}

// Whether a photo is written in turn or encoded ahead on another thread, its record gives the
// same sizes: the upright photo's and the written picture's.
TEST_F(BatchReportTest, SizesAreTheSameForPhotosEncodedAhead) {
    // The same four rotated JPEGs go through a run of one page at a time and a run of three in
    // flight; both must give equal records.
    QStringList sources;
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
        // Stored 64 x 48, shown turned a quarter: 48 x 64.
        vips::VImage stored = vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3));
        // copy() gives an image of its own before its metadata is changed.
        stored = stored.copy();
        // EXIF orientation 6 means the stored picture is shown turned a quarter, so the upright
        // size is 48 x 64.
        stored.set("orientation", 6);
        stored.jpegsave(in(n).toUtf8().constData());
        sources << in(n);
    }
    Job job = jobOf(sources, out());
    job.settings.cboResize = 1;
    job.settings.rbPixel = false;
    job.settings.rbPercent = true;
    job.settings.txtCustomWidth = "50";
    job.settings.txtCustomHeight = "50";
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        const std::vector<PageResult> records = recordsOf(job, jobs);
        ASSERT_EQ(records.size(), 4u);
        for (const PageResult& r : records) {
            EXPECT_EQ(r.outcome, PageOutcome::Written);
            EXPECT_EQ(std::make_pair(r.inputWidth, r.inputHeight), std::make_pair(48, 64));
            // 50 % of the upright 48 x 64 gives 24 x 32, both in the record and in the written
            // file.
            EXPECT_EQ(std::make_pair(r.outputWidth, r.outputHeight), std::make_pair(24, 32));
            EXPECT_EQ(sizeOf(r.outputPath), std::make_pair(24, 32));
        }
    }
}

// An icon holds at most 256 x 256: a larger picture is shrunk to fit, and the record gives the
// size written, whichever way the photo was encoded.
TEST_F(BatchReportTest, IconsRecordTheSizeWritten) {
    // 600 x 300 is scaled by 256/600 to 256 x 128, and 200 x 400 to 128 x 256. 40 x 30 already
    // fits and is left as is.
    QStringList sources;
    for (const char* n : {"wide.png", "tall.png", "small.png"})
        sources << in(n);
    writePhoto(sources[0], 600, 300);
    writePhoto(sources[1], 200, 400);
    writePhoto(sources[2], 40, 30);
    Job job = jobOf(sources, out());
    job.settings.cboPhotoFormat = 9; // ICO
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        const std::vector<PageResult> records = recordsOf(job, jobs);
        ASSERT_EQ(records.size(), 3u);
        const std::pair<int, int> expected[] = {{256, 128}, {128, 256}, {40, 30}};
        for (std::size_t i = 0; i < records.size(); ++i) {
            const PageResult& r = records[i];
            // The reason is printed so that a failed encode shows why.
            ASSERT_EQ(r.outcome, PageOutcome::Written) << r.reason.toStdString();
            EXPECT_EQ(std::make_pair(r.outputWidth, r.outputHeight), expected[i]);
            EXPECT_EQ(sizeOf(r.outputPath), expected[i]);
        }
    }
}

// A record that does not reach the disk is the report's failure, told at once (the command
// line stops its run) and by close(), naming the report file.
TEST_F(BatchReportTest, WriteFailuresAreTold) {
    // As CSV its header fails already; JSON Lines (through a link) fails at the first record.
    ASSERT_TRUE(QFile::link("/dev/full", path("full.jsonl")));
    // /dev/full opens but refuses every write for lack of space, so both paths open and then fail
    // on writing.
    for (const QString& name : {QStringLiteral("/dev/full"), path("full.jsonl")}) {
        SCOPED_TRACE(name.toStdString());
        BatchReport report;
        int told = 0;
        // Counts how often the failure action runs.
        report.setFailureAction([&told] { ++told; });
        QString error;
        ASSERT_TRUE(report.open(name, &error)) << error.toStdString();
        PageResult r;
        r.sourcePath = "/in/a.jpg";
        report.add(r);
        // The second add after a failure does not run the action again, so told stays 1.
        report.add(r);
        EXPECT_TRUE(report.failed());
        EXPECT_EQ(told, 1);
        // close reports the failure too, and its message names the report file.
        EXPECT_FALSE(report.close(&error));
        EXPECT_TRUE(error.contains(name)) << error.toStdString();
    }
    // A plain file: a default record is written and close succeeds.
    BatchReport fine;
    QString error;
    ASSERT_TRUE(fine.open(path("fine.csv"), &error));
    fine.add(PageResult{});
    EXPECT_FALSE(fine.failed());
    EXPECT_TRUE(fine.close(&error)) << error.toStdString();
}

// save writes a whole list at once and must give the same lines that add writes record by record.
TEST_F(BatchReportTest, SaveWritesTheSameRecords) {
    PageResult r;
    r.sourcePath = "/in/a.jpg";
    r.outputPath = "/out/a.jpg";
    r.outputBytes = 1234;
    r.inputWidth = 40;
    r.inputHeight = 30;
    r.outputWidth = 20;
    r.outputHeight = 15;
    r.milliseconds = 7;
    QString error;
    ASSERT_TRUE(BatchReport::save(path("s.csv"), {r}, &error));
    EXPECT_EQ(linesOf(path("s.csv")),
              QStringList({BatchReport::csvHeader(),
                           "/in/a.jpg,0,/out/a.jpg,written,,1234,40,30,20,15,7,JPG"}));
    ASSERT_TRUE(BatchReport::save(path("s.jsonl"), {r}, &error));
    EXPECT_EQ(linesOf(path("s.jsonl")),
              QStringList({BatchReport::line(r, BatchReport::Format::JsonLines)}));
    // save does not create the missing folder, so it fails.
    EXPECT_FALSE(BatchReport::save(path("missing/s.csv"), {r}, &error));
}

// The output's format as the format list names it, whatever the case option made of the
// extension; a photo never reached has none.
TEST_F(BatchReportTest, OutputFormatFromTheFormatList) {
    // Each output path with the format name expected in the record's last field.
    const struct {
        const char* output;
        const char* format;
    } cases[] = {
        {"/out/a.jpg", "JPG"}, {"/out/A.JPG", "JPG"},   {"/out/a.jpc", "J2C"},
        {"/out/a.tif", "TIF"}, {"/out/a.b.png", "PNG"}, {"/out/a.webp", "WEBP"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        PageResult r;
        r.outputPath = c.output;
        const QString csv = BatchReport::line(r, BatchReport::Format::Csv);
        // The format is the last CSV column.
        EXPECT_TRUE(csv.endsWith(QString(",") + c.format)) << csv.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(
                                  BatchReport::line(r, BatchReport::Format::JsonLines).toUtf8())
                                  .object();
        EXPECT_EQ(o["output_format"].toString(), c.format);
    }
    // A record for a photo never reached has no output path, so its format field is empty.
    EXPECT_EQ(BatchReport::line(BatchReport::unreached(0, "/in/a.jpg"), BatchReport::Format::Csv)
                  .section(',', -1),
              "");
}
