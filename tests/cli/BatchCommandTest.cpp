// vellumix-batch PROJECT.vlmx, end to end: real projects, real photos, the real program.

#include "BatchProcess.h"
#include "core/batch/Job.h"
#include "core/filters/FilterChain.h"
#include "core/persist/ProjectFile.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/GifDocument.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Pages.h"
#include "platform/imaging/PdfDocument.h"
#include "platform/imaging/Pixels.h"
#include "platform/imaging/Writers.h"
#include "platform/imaging/internal/VipsStart.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <vips/vips8>

using namespace vx;
namespace im = vx::imaging;

namespace {

using test::Outcome;

// The imaging calls take local 8-bit file names, as QFile::encodeName converts them.
std::string local(const QString& p) {
    return QFile::encodeName(p).toStdString();
}

void photo(const QString& path, im::OutputFormat format, int w = 40, int h = 30) {
    // An ASSERT inside a void helper only returns from the helper, so the calling test carries on
    // after a failure here.
    ASSERT_TRUE(im::writeImage(im::makeSamplePhoto(w, h), local(path), format).ok()) << local(path);
}

class BatchCommandTest : public vx::test::TempDirTest {
protected:
    // Each test starts with empty in and out folders under its own path().
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(path("in")));
        ASSERT_TRUE(QDir().mkpath(path("out")));
    }
    QString in(const QString& n) const { return path("in/" + n); }
    QString out(const QString& n = {}) const { return path("out/" + n); }

    Job jobOf(const QStringList& names) const {
        Job job;
        // newProject gets out() as the output folder, and each name becomes a photo under in().
        job.settings = JobSettings::newProject(out());
        for (const QString& n : names)
            job.photos.append(PhotoItem::fromPath(in(n)));
        return job;
    }
    // Takes the job by value so callers can keep changing theirs. The path is returned even if
    // saving failed, and the EXPECT_TRUE reports that failure.
    QString save(Job job, const QString& name = "job.vlmx") {
        const QString p = path(name);
        EXPECT_TRUE(SaveProject(job, p).ok);
        return p;
    }
    static Outcome batch(const QStringList& args, const QByteArray& input = {}) {
        return test::runBatch(args, input);
    }
    QStringList outputs() const {
        // Hidden files are listed too, so a leftover dot-named temporary would show up. The list
        // is sorted by name so it can be compared directly.
        return QDir(out()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

// Five source kinds, one JPEG, one PNG, a 3-page TIFF, a 2-frame GIF and a 2-page PDF, give 9
// outputs in each format.
TEST_F(BatchCommandTest, EverySourceKindIntoEachOfTheFourteenFormats) {
    photo(in("a.jpg"), im::OutputFormat::Jpeg);
    photo(in("b.png"), im::OutputFormat::Png);
    QStringList pages;
    for (int i = 0; i < 3; ++i) {
        pages << in(QStringLiteral("page%1.tif").arg(i));
        photo(pages.back(), im::OutputFormat::Tiff);
    }
    // tiffcp, an external libtiff tool that has to be on the PATH, joins the three single-page
    // TIFFs into one multi-page c.tif.
    ASSERT_EQ(QProcess::execute("tiffcp", QStringList(pages) << in("c.tif")), 0);
    for (const QString& p : pages)
        QFile::remove(p);
    im::GifDocument gif(im::makeSamplePhoto(40, 30));
    gif.addFrame(im::makeSamplePhoto(40, 30));
    ASSERT_TRUE(gif.write(local(in("d.gif"))).ok());
    // Each PDF page registers an image, sizes the page to 40×30, and draws image number i + 1
    // across it.
    auto pdf = im::PdfDocument::begin(local(in("e.pdf")), {}, 90);
    ASSERT_TRUE(pdf.ok());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pdf->addImage(im::makeSamplePhoto(40, 30)).ok());
        ASSERT_TRUE(pdf->setPageSize(40, 30).ok() && pdf->startPage().ok());
        ASSERT_TRUE(pdf->drawImage(i + 1, 0, 0, 40, 30).ok() && pdf->endPage().ok());
    }
    ASSERT_TRUE(pdf->finish().ok());

    // ext is indexed by cboPhotoFormat, so this order has to match the order of the output
    // formats.
    const char* ext[] = {".bmp", ".gif", ".jp2", ".jpc",  ".jpg", ".pdf", ".png",
                         ".tga", ".tif", ".ico", ".wbmp", ".exr", ".pnm", ".xpm"};
    for (int format = 0; format < 14; ++format) {
        // The output folder is wiped on each pass so outputs() sees only this format's files.
        // --on-exists=replace rules out skips.
        QDir(out()).removeRecursively();
        Job job = jobOf({"a.jpg", "b.png", "c.tif", "d.gif", "e.pdf"});
        job.settings.cboPhotoFormat = format;
        const Outcome o = batch({"--on-exists=replace", save(job)});
        const QString e = ext[format];
        ASSERT_EQ(o.exitCode, 0) << e.toStdString() << "\n" << o.err.toStdString();
        // Multi-page sources get -1, -2 and so on as suffixes, while single-page ones keep their
        // base name.
        QStringList expected = {"a" + e,   "b" + e,   "c-1" + e, "c-2" + e, "c-3" + e,
                                "d-1" + e, "d-2" + e, "e-1" + e, "e-2" + e};
        expected.sort();
        EXPECT_EQ(outputs(), expected) << e.toStdString();
        // Nine progress lines plus the status line. c-1 is on the third line because lines follow
        // the job's order and a and b come first.
        ASSERT_EQ(o.lines.size(), 10) << e.toStdString();
        EXPECT_EQ(o.lines[0], "100 %\t" + in("a.jpg") + "\t" + out("a" + e));
        EXPECT_EQ(o.lines[2], "100 %\t" + in("c.tif") + "\t" + out("c-1" + e));
        EXPECT_EQ(o.lines.last(),
                  "Status: Completed. 9 written, 0 skipped, 0 failed, 0 cancelled.");
        for (const QString& f : outputs())
            EXPECT_GT(QFileInfo(out(f)).size(), 0) << f.toStdString();
    }
}

// libvips starts without its plugin modules; a run whose first photo needs none of them still
// reads what only a module reads (HEIC, JPEG XL, PDF, an ImageMagick format) and writes through
// ImageMagick.
TEST_F(BatchCommandTest, PhotosThatNeedLibvipsModulesAfterOneThatDoesNot) {
    // Loads the modules only in this test process. The batch program runs as a separate process
    // and starts without them.
    im::detail::ensureVipsModules(); // for the sources' encoders here
    photo(in("a.ppm"), im::OutputFormat::Pnm);
    const vips::VImage colour =
        vips::VImage::black(40, 30, vips::VImage::option()->set("bands", 3))
            .linear({1, 1, 1}, {200, 40, 90})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    colour.write_to_file(local(in("b.heic")).c_str());
    colour.write_to_file(local(in("c.jxl")).c_str());
    colour.magicksave(local(in("d.pcx")).c_str(), vips::VImage::option()->set("format", "PCX"));
    auto pdf = im::PdfDocument::begin(local(in("e.pdf")), {}, 90);
    ASSERT_TRUE(pdf.ok());
    ASSERT_TRUE(pdf->addImage(im::makeSamplePhoto(40, 30)).ok());
    ASSERT_TRUE(pdf->setPageSize(40, 30).ok() && pdf->startPage().ok());
    ASSERT_TRUE(pdf->drawImage(1, 0, 0, 40, 30).ok() && pdf->endPage().ok());
    ASSERT_TRUE(pdf->finish().ok());

    // The PPM alone, written by ImageMagick; then every source, written as PNG.
    Job job = jobOf({"a.ppm"});
    job.settings.cboPhotoFormat = 9; // ICO
    Outcome o = batch({save(job)});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.lines.value(0), "100 %\t" + in("a.ppm") + "\t" + out("a.ico"));
    auto ico = im::loadImage(local(out("a.ico")));
    ASSERT_TRUE(ico) << ico.error();
    EXPECT_EQ(ico->width(), 40);

    // a.ppm is first again, so the run begins with a photo that needs no module. --jobs=1 keeps
    // one worker, so the PPM is handled before the others.
    job = jobOf({"a.ppm", "b.heic", "c.jxl", "d.pcx", "e.pdf"});
    job.settings.cboPhotoFormat = 6; // PNG
    o = batch({"--jobs=1", save(job)});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.lines.value(0), "100 %\t" + in("a.ppm") + "\t" + out("a.png"));
    EXPECT_EQ(o.lines.last(), "Status: Completed. 5 written, 0 skipped, 0 failed, 0 cancelled.")
        << o.lines.join('\n').toStdString() << o.err.toStdString();
    for (const char* name : {"b.png", "c.png", "d.png", "e.png"}) {
        auto back = im::loadImage(local(out(name)));
        ASSERT_TRUE(back) << name << ": " << back.error();
        if (name[0] != 'e') { // the PDF page is drawn at the job's resolution
            EXPECT_EQ(back->width(), 40) << name;
        }
    }
}

TEST_F(BatchCommandTest, ExitCodesForArgumentsProjectsAndFailures) {
    // Exit 2 covers each of these bad invocations: no arguments, a missing project, an unknown
    // --on-exists value, and a non-project file name.
    EXPECT_EQ(batch({}).exitCode, 2);
    EXPECT_EQ(batch({path("none.vlmx")}).exitCode, 2);
    EXPECT_EQ(batch({"--on-exists=maybe", path("x.vlmx")}).exitCode, 2);
    EXPECT_EQ(batch({path("x.txt")}).exitCode, 2);
    const Outcome help = batch({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.lines.join('\n').contains("--on-exists=ask|replace|skip|abort"));

    photo(in("a.png"), im::OutputFormat::Png);
    // A project that cannot be loaded completely processes nothing.
    QString text = QString::fromUtf8([&] {
        QFile f(save(jobOf({"a.png"})));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    // A new project saves its format as this number. Replacing it with a letter leaves exactly one
    // key unreadable.
    ASSERT_TRUE(text.contains("cboPhotoFormat=4"));
    text.replace("cboPhotoFormat=4", "cboPhotoFormat=x");
    QFile bad(path("bad.vlmx"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(text.toUtf8());
    bad.close();
    const Outcome o = batch({path("bad.vlmx")});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(o.err.contains("cboPhotoFormat")) << o.err.toStdString();
    // No outputs at all shows that loading fails before any photo is processed.
    EXPECT_TRUE(outputs().isEmpty());

    // A photo that cannot be read: exit 1, its line, its reason, and the counts.
    QFile broken(in("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A file named .jpg whose content the decoder cannot read as a picture.
    broken.write("\xff\xd8\xff\xe0 not really");
    broken.close();
    // broken.jpg comes first and a.png second, so this checks that one failure does not stop the
    // rest. The fail line still names the output the photo would have had.
    const Outcome f = batch({save(jobOf({"broken.jpg", "a.png"}))});
    EXPECT_EQ(f.exitCode, 1);
    EXPECT_EQ(f.lines.value(0), "fail\t" + in("broken.jpg") + "\t" + out("broken.jpg"));
    EXPECT_TRUE(f.err.contains(in("broken.jpg")));
    EXPECT_EQ(f.lines.last(), "Status: Completed. 1 written, 0 skipped, 1 failed, 0 cancelled.");
}

TEST_F(BatchCommandTest, ExistingOutputsFollowOnExists) {
    photo(in("a.png"), im::OutputFormat::Png);
    photo(in("b.png"), im::OutputFormat::Png);
    const QString project = save(jobOf({"a.png", "b.png"}));
    // old writes a marker into an output, and isOld reads it back to tell an untouched file from a
    // replaced one.
    auto old = [&](const QString& n) {
        QFile f(out(n));
        f.open(QIODevice::WriteOnly);
        f.write("old");
    };
    auto isOld = [&](const QString& n) {
        QFile f(out(n));
        f.open(QIODevice::ReadOnly);
        return f.readAll() == "old";
    };

    old("a.jpg");
    // Without a terminal the default is to skip: a run without a person replaces nothing.
    Outcome o = batch({project});
    // b.jpg did not exist, so b is written and only a counts as skipped.
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.lines.value(0), "skip\t" + in("a.png") + "\t" + out("a.jpg"));
    EXPECT_EQ(o.lines.last(), "Status: Completed. 1 written, 1 skipped, 0 failed, 0 cancelled.");
    EXPECT_TRUE(isOld("a.jpg"));

    old("b.jpg");
    // Abort at the first existing output cancels the run with exit 3, and both old files stay as
    // they were.
    o = batch({"--on-exists=abort", project});
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_TRUE(o.lines.last().startsWith("Status: Cancelled."));
    EXPECT_TRUE(isOld("a.jpg") && isOld("b.jpg"));

    // Asked on the terminal: "Yes to All" answers both.
    o = batch({"--on-exists=ask", "--quiet", project}, "a\n");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.lines,
              QStringList({"Status: Completed. 2 written, 0 skipped, 0 failed, 0 cancelled."}));
    EXPECT_TRUE(o.err.contains("Image " + out("a.jpg") + " already exists."));
    EXPECT_FALSE(isOld("a.jpg") || isOld("b.jpg"));
}

TEST_F(BatchCommandTest, InterruptActsAsCancel) {
    QStringList names;
    // 40 photos of 800×600 keep the run going long enough for the interrupt to land mid-way.
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("p%1.png").arg(i, 2, 10, QChar('0'));
        photo(in(names.back()), im::OutputFormat::Png, 800, 600);
    }
    QProcess p;
    p.start(VELLUMIX_BATCH_EXE, {save(jobOf(names))});
    // Waits for the first output line, so the interrupt comes after processing has begun.
    ASSERT_TRUE(p.waitForReadyRead(60000));
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 3);
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("Status: Cancelled.")) << lines.last().toStdString();
    // Fewer than 40 progress lines plus the status line shows the run stopped early.
    EXPECT_LT(lines.size(), 41);
    // Every output is complete; no temporary file is left.
    EXPECT_EQ(outputs().size(), lines.size() - 1);
    for (const QString& f : outputs())
        EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
}

TEST_F(BatchCommandTest, ChainOfFiltersWritesWhatTheChainShows) {
    photo(in("scene.png"), im::OutputFormat::Png, 90, 60);
    Job job = jobOf({"scene.png"});
    job.settings.cboPhotoFormat = 6; // PNG: lossless, so every pixel can be compared
    // One unchecked entry checks that unchecked filters are left out. A turn plus a border checks
    // that the geometry changes reach the written file.
    job.filters = {
        {"Brightness", true, "20"},
        {"Hue / Saturation", true, "30;60;50"},
        {"Sepia", false, "0"}, // unchecked: not applied
        {"Rotate", true, "90"},
        {"Flip", true, "1;0"},
        {"Watermark Text", true, "Vellumix;Arial;12;True;False;255;1;RightBottom;0;4"},
        {"Add Border", true, "3;65280"},
        {"Sharpen", true, "2"},
    };
    const Outcome o = batch({"--on-exists=replace", save(job)});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();

    // The same chain applied here, as the previews apply it, to the photo as it is read.
    auto expected = im::loadImage(local(in("scene.png")));
    ASSERT_TRUE(expected.ok()) << expected.error();
    // Filters the loaded picture the way the previews do, so the byte comparison below checks the
    // batch against the same chain code.
    EXPECT_FALSE(ApplyFilterChain(expected.value(), job.filters));
    auto written = im::loadImage(local(out("scene.png")));
    ASSERT_TRUE(written.ok()) << written.error();

    // 90×60 turned by 90 becomes 60×90, and a 3 pixel border on each side adds 6 in both
    // directions.
    EXPECT_EQ(written->width(), 60 + 6); // turned, with the border
    EXPECT_EQ(written->height(), 90 + 6);
    const auto a = im::toRgba8(expected.value());
    const auto b = im::toRgba8(written.value());
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a->bytes.size(), b->bytes.size());
    // The whole RGBA buffers must match exactly, which PNG's lossless storage makes possible.
    EXPECT_TRUE(a->bytes == b->bytes);
    EXPECT_EQ(b->bytes[1], 255); // green border at the corner
}

// A photo 400 characters deep is read from the project whole and written; one that is gone is
// counted as left out.
TEST_F(BatchCommandTest, PhotoInADeepFolderIsProcessed) {
    // relativePathOfLength picks a relative path so that in(relative) is exactly 400 characters
    // long, which is checked below.
    const QString relative = test::relativePathOfLength(path("in"), 400, ".png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(in(relative)).path()));
    photo(in(relative), im::OutputFormat::Png);
    ASSERT_EQ(in(relative).size(), 400);
    // gone.png is never created. It is reported on standard error and not counted in the status
    // line, and the exit code stays 0.
    const Outcome o = batch({save(jobOf({relative, "gone.png"}))});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    // completeBaseName drops only the last extension before .jpg is added.
    EXPECT_EQ(o.lines.value(0), "100 %\t" + in(relative) + "\t" +
                                    out(QFileInfo(relative).completeBaseName() + ".jpg"));
    EXPECT_TRUE(o.err.contains("1 photo(s) not found, left out")) << o.err.toStdString();
    EXPECT_EQ(o.lines.last(), "Status: Completed. 1 written, 0 skipped, 0 failed, 0 cancelled.");
}

TEST_F(BatchCommandTest, JobsChangeNothingButTheSpeed) {
    // Zero, negative, non-numeric and empty values each give exit 2 with a message naming --jobs.
    for (const char* bad : {"--jobs=0", "--jobs=-2", "--jobs=many", "--jobs="}) {
        const Outcome o = batch({bad, path("x.vlmx")});
        EXPECT_EQ(o.exitCode, 2) << bad;
        EXPECT_TRUE(o.err.contains("--jobs")) << bad << o.err.toStdString();
    }
    EXPECT_TRUE(batch({"--help"}).lines.join('\n').contains("--jobs=N"));

    QStringList names;
    // Widths from 60 to 67 make every photo's bytes different, so outputs swapped between names
    // would show.
    for (int i = 0; i < 8; ++i) {
        names << QStringLiteral("p%1.png").arg(i);
        photo(in(names.back()), im::OutputFormat::Png, 60 + i, 40);
    }
    Job job = jobOf(names);
    // A counter in the custom name ties each name to the photo's position, which the number of
    // workers must not change.
    job.settings.cboRename = 1;
    job.settings.txtCustomName = "n[Counter]";
    const QString project = save(job);
    std::map<QString, QByteArray> first;
    QStringList firstLines;
    for (const char* jobs : {"--jobs=1", "--jobs=3"}) {
        QDir(out()).removeRecursively();
        const Outcome o = batch({jobs, project});
        ASSERT_EQ(o.exitCode, 0) << jobs << o.err.toStdString();
        std::map<QString, QByteArray> files;
        for (const QString& f : outputs()) {
            QFile file(out(f));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files[f] = file.readAll();
        }
        // The first pass records the lines and file contents, and the second pass must match both
        // byte for byte.
        if (firstLines.isEmpty()) {
            firstLines = o.lines;
            first = files;
            EXPECT_EQ(files.size(), 8u);
        } else {
            EXPECT_EQ(o.lines, firstLines) << jobs;
            EXPECT_TRUE(files == first) << jobs;
        }
    }
}

// The report is what the user relies on afterwards: one that cannot be written ends the run
// as an error naming it (exit 2), whether its first line or a later record fails.
TEST_F(BatchCommandTest, ReportThatCannotBeWrittenIsAnError) {
    photo(in("a.png"), im::OutputFormat::Png);
    photo(in("b.png"), im::OutputFormat::Png);
    const QString project = save(jobOf({"a.png", "b.png"}));
    // full.jsonl is a symbolic link to /dev/full, so the report is also opened through an
    // ordinary-looking path. Writes to /dev/full fail with no space left.
    ASSERT_TRUE(QFile::link("/dev/full", path("full.jsonl")));
    for (const QString& report : {QStringLiteral("/dev/full"), path("full.jsonl")}) {
        SCOPED_TRACE(report.toStdString());
        const Outcome o = batch({"--on-exists=replace", "--report=" + report, project});
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.err.contains("cannot write the report " + report)) << o.err.toStdString();
    }
    // A writable report path runs cleanly, so the failures above come from the report alone.
    const Outcome fine = batch({"--on-exists=replace", "--report=" + path("r.csv"), project});
    EXPECT_EQ(fine.exitCode, 0) << fine.err.toStdString();
}

// A watermark image that is not there: the photo is written, and the warning names the file on
// standard error (quiet or not), in the report's reason and in the plan.
TEST_F(BatchCommandTest, WarningsShowInLinesReportAndPlan) {
    photo(in("a.png"), im::OutputFormat::Png);
    Job job = jobOf({"a.png"});
    // The watermark file is never created, so the filter meets a missing image.
    job.filters = {{"Watermark Image", true, path("gone.png") + ";100;LeftTop"}};
    const QString project = save(job);
    const QString warning = "watermark image not found: " + path("gone.png");
    const Outcome o =
        batch({"--quiet", "--on-exists=replace", "--report=" + path("r.jsonl"), project});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    // The warning appears even though --quiet is given, because warnings stay on standard error.
    EXPECT_TRUE(o.err.contains("vellumix-batch: " + in("a.png") + ": warning: " + warning))
        << o.err.toStdString();
    EXPECT_EQ(outputs(), QStringList({"a.jpg"}));
    QFile report(path("r.jsonl"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString record = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(record.contains("\"outcome\":\"written\"")) << record.toStdString();
    EXPECT_TRUE(record.contains("\"reason\":\"" + warning + "\"")) << record.toStdString();

    const Outcome plan = batch({"--plan", project});
    // --plan exits 1 for this project, and the warning is in the plan's output.
    EXPECT_EQ(plan.exitCode, 1);
    EXPECT_TRUE(plan.lines.join('\n').contains(warning)) << plan.lines.join('\n').toStdString();
}
