// vellumix-batch --plan, --report and --shard end to end: the real program on real photos, the
// slices run as separate processes (one after another, at once, and through GNU parallel).

#include "BatchProcess.h"
#include "core/batch/Job.h"
#include "core/persist/ProjectFile.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Writers.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

using namespace vx;
namespace im = vx::imaging;

namespace {

using test::Outcome;

class ScaleOutTest : public vx::test::TempDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(path("in")));
        for (int i = 0; i < 7; ++i) {
            const QString name = QStringLiteral("in/p%1.png").arg(i);
            ASSERT_TRUE(im::writeImage(im::makeSamplePhoto(30 + i, 20 + i),
                                       QFile::encodeName(path(name)).toStdString(),
                                       im::OutputFormat::Png)
                            .ok());
        }
    }
    // Seven photos, named by counter and original name, into `folder`.
    QString project(const QString& folder, const QString& name = "job.vlmx") {
        Job job;
        job.settings = JobSettings::newProject(path(folder));
        job.settings.cboRename = 1;
        job.settings.txtCustomName = "[Counter]-[OriginalName]";
        for (int i = 0; i < 7; ++i)
            job.photos.append(PhotoItem::fromPath(path(QStringLiteral("in/p%1.png").arg(i))));
        EXPECT_TRUE(SaveProject(job, path(name)).ok);
        return path(name);
    }
    static Outcome batch(const QStringList& args, const QStringList& env = {}) {
        return test::runBatch(args, {}, env);
    }
    std::map<QString, QByteArray> contents(const QString& folder) const {
        std::map<QString, QByteArray> files;
        for (const QString& n : QDir(path(folder)).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(path(folder + "/" + n));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            files[n] = f.readAll();
        }
        return files;
    }
    // The whole run's files, written once for comparison.
    std::map<QString, QByteArray> whole() {
        const Outcome o = batch({project("whole", "whole.vlmx")});
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        return contents("whole");
    }
    QStringList reportLines(const QString& name) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(ScaleOutTest, PlanWritesNothingAndMarks) {
    const QString job = project("out");
    Outcome o = batch({"--plan", job});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("out"))); // not even the output folder
    ASSERT_EQ(o.lines.size(), 8);
    EXPECT_EQ(o.lines[0], path("in/p0.png") + "\t\t" + path("out/01-p0.jpg") + "\t");
    EXPECT_EQ(o.lines[6], path("in/p6.png") + "\t\t" + path("out/07-p6.jpg") + "\t");
    EXPECT_EQ(o.lines[7], "Plan: 7 output(s), 0 marked.");

    ASSERT_TRUE(QDir().mkpath(path("out")));
    QFile existing(path("out/03-p2.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    for (const auto& [onExists, mark] :
         {std::pair{"skip", "exists (skipped)"}, std::pair{"replace", "exists (replaced)"},
          std::pair{"abort", "exists (aborts the run)"}}) {
        o = batch({"--plan", QString("--on-exists=") + onExists, job});
        EXPECT_EQ(o.exitCode, 1);
        ASSERT_EQ(o.lines.size(), 8);
        EXPECT_EQ(o.lines[2], path("in/p2.png") + "\t\t" + path("out/03-p2.jpg") + "\t" + mark);
        EXPECT_EQ(o.lines[7], "Plan: 7 output(s), 1 marked.");
    }
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files), QStringList({"03-p2.jpg"}));
    // A slice's plan lists only its photos, under the whole run's names.
    o = batch({"--plan", "--shard=2/3", job});
    EXPECT_EQ(o.lines, QStringList({path("in/p1.png") + "\t\t" + path("out/02-p1.jpg") + "\t",
                                    path("in/p4.png") + "\t\t" + path("out/05-p4.jpg") + "\t",
                                    "Plan: 2 output(s), 0 marked."}));
}

TEST_F(ScaleOutTest, BadShardArguments) {
    const QString job = project("out");
    for (const QStringList& args :
         {QStringList{"--shard=4/3", job}, QStringList{"--shard=1/3x", job},
          QStringList{"--shard-index-from=VX_IDX", job},
          QStringList{"--shard-index-from=VX_IDX", "--shard=/3", job},
          QStringList{"--report=", job}}) {
        const Outcome o = batch(args);
        EXPECT_EQ(o.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(o.err.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path("out")));
}

TEST_F(ScaleOutTest, SlicesFromTheEnvironmentWriteTheWholeRunAndReport) {
    const auto expected = whole();
    ASSERT_EQ(expected.size(), 7u);
    const QString job = project("out");
    // One after another, in reverse, with a zero-based index as a cluster hands it out.
    QStringList records;
    for (int index = 2; index >= 0; --index) {
        const QString report = QStringLiteral("r%1.csv").arg(index);
        const Outcome o =
            batch({"--shard-index-from=TASK_INDEX", "--shard=/3", "--report=" + path(report), job},
                  {"TASK_INDEX=" + QString::number(index)});
        ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
        const QStringList lines = reportLines(report);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith("source,page,output,outcome,"));
        records += lines.mid(1);
    }
    EXPECT_EQ(contents("out"), expected);
    ASSERT_EQ(records.size(), 7);
    records.sort();
    EXPECT_TRUE(
        records[0].startsWith(path("in/p0.png") + ",0," + path("out/01-p0.jpg") + ",written,,"))
        << records[0].toStdString();
}

TEST_F(ScaleOutTest, SlicesAtOnceThroughGnuParallel) {
    const QString parallel = QStandardPaths::findExecutable("parallel");
    if (parallel.isEmpty())
        GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps installs it)";
    const auto expected = whole();
    const QString job = project("out");
    QProcess p;
    p.start(parallel, {"--will-cite", "--halt", "now,fail=1", VELLUMIX_BATCH_EXE, "--shard={}/3",
                       "--report=" + path("r{}.jsonl"), job, ":::", "1", "2", "3"});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(contents("out"), expected);
    int records = 0;
    for (int k = 1; k <= 3; ++k)
        records += static_cast<int>(reportLines(QStringLiteral("r%1.jsonl").arg(k)).size());
    EXPECT_EQ(records, 7);
}

TEST_F(ScaleOutTest, AKilledRunLeavesTheRecordsItDecided) {
    // Larger photos, one at a time, so that the run is still going when it is killed.
    Job job;
    job.settings = JobSettings::newProject(path("out"));
    job.settings.cboPhotoFormat = 6; // PNG: slow enough to encode
    for (int i = 0; i < 10; ++i) {
        const QString name = path(QStringLiteral("in/big%1.jpg").arg(i));
        ASSERT_TRUE(im::writeImage(im::makeSamplePhoto(1200, 900),
                                   QFile::encodeName(name).toStdString(), im::OutputFormat::Jpeg)
                        .ok());
        job.photos.append(PhotoItem::fromPath(name));
    }
    ASSERT_TRUE(SaveProject(job, path("big.vlmx")).ok);
    QProcess p;
    p.start(VELLUMIX_BATCH_EXE, {"--jobs=1", "--report=" + path("killed.csv"), path("big.vlmx")});
    ASSERT_TRUE(p.waitForStarted());
    // Killed as soon as the first record is on disk.
    for (int i = 0; i < 6000 && p.state() == QProcess::Running; ++i) {
        if (QFileInfo(path("killed.csv")).exists() && reportLines("killed.csv").size() >= 2)
            break;
        QThread::msleep(5);
    }
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    p.waitForFinished(20000);
    const QStringList lines = reportLines("killed.csv");
    ASSERT_GE(lines.size(), 2);
    EXPECT_LT(lines.size(), 11) << "the run ended before it was killed";
    for (const QString& line : lines.mid(1)) {
        // Every record is whole, and names a file that is whole on disk.
        const QStringList fields = line.split(',');
        ASSERT_EQ(fields.size(), 12) << line.toStdString();
        EXPECT_EQ(fields[3], "written");
        EXPECT_EQ(QFileInfo(fields[2]).size(), fields[5].toLongLong()) << line.toStdString();
    }
}
