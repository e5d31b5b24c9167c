// vellumix-batch --watch=FOLDER: photos that appear in a folder, each taken once it is complete,
// until Ctrl-C.

#include "BatchProcess.h"
#include "core/batch/Job.h"
#include "core/persist/ProjectFile.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Writers.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

using namespace vx;
namespace im = vx::imaging;

namespace {

void photo(const QString& path, int w = 48, int h = 32) {
    ASSERT_TRUE(im::writeImage(im::makeSamplePhoto(w, h), QFile::encodeName(path).toStdString(),
                               im::OutputFormat::Png)
                    .ok());
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class WatchTest : public vx::test::TempDirTest {
protected:
    void SetUp() override {
        for (const char* folder : {"inbox", "staging", "out", "own"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
    }
    QString project(const QString& outputFolder, const QStringList& own = {},
                    bool besideSources = false) {
        Job job;
        job.settings = JobSettings::newProject(outputFolder);
        job.settings.cboRename = 1;
        job.settings.txtCustomName = "[Counter]_[OriginalName]";
        job.settings.chkOutputSourceFolder = besideSources;
        for (const QString& p : own)
            job.photos.append(PhotoItem::fromPath(p));
        const QString p = path("watch.vlmx");
        EXPECT_TRUE(SaveProject(job, p).ok);
        return p;
    }
    QStringList outputs() const {
        return QDir(path("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Starts the watch and returns once it says it is watching.
    void start(QProcess& p, const QStringList& args) {
        p.start(VELLUMIX_BATCH_EXE, args);
        QElapsedTimer t;
        t.start();
        while (!stderrText_.contains("watching") && t.elapsed() < 60000) {
            p.waitForReadyRead(200);
            stderrText_ += QString::fromUtf8(p.readAllStandardError());
        }
        ASSERT_TRUE(stderrText_.contains("watching")) << stderrText_.toStdString();
    }
    // Waits until the output folder holds n files (and no temporary one), or a minute passed.
    bool waitForOutputs(int n) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            const QStringList files = outputs();
            bool temporary = false;
            for (const QString& f : files)
                temporary = temporary || f.startsWith('.');
            if (files.size() >= n && !temporary)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    QString stderrText_;
};

TEST_F(WatchTest, CopiedMovedAndSlowlyWrittenPhotosEachOnceWhenComplete) {
    photo(path("own/first.png"));
    for (const char* name : {"copied.png", "moved.png", "slow.png", "after.png"})
        photo(path(QStringLiteral("staging/") + name));
    const QString report = path("report.jsonl");
    QProcess p;
    start(p, {"--watch=" + path("inbox"), "--watch-settle=300", "--report=" + report,
              project(path("out"), {path("own/first.png")})});
    ASSERT_TRUE(waitForOutputs(1));
    EXPECT_EQ(outputs(), QStringList({"01_first.jpg"})); // the project's own photo first

    // Copied in (written, then closed), moved in, and files the watch leaves alone.
    ASSERT_TRUE(QFile::copy(path("staging/copied.png"), path("inbox/copied.png")));
    ASSERT_TRUE(waitForOutputs(2));
    ASSERT_TRUE(QFile::rename(path("staging/moved.png"), path("inbox/moved.png")));
    {
        QFile notes(path("inbox/notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a photo");
    }
    ASSERT_TRUE(QFile::copy(path("staging/after.png"), path("inbox/.hidden.png")));
    ASSERT_TRUE(waitForOutputs(3));

    // Written slowly: half, a pause longer than the settle time with the file still open, the
    // rest. Nothing is taken before the writer closes it.
    const QByteArray slow = bytesOf(path("staging/slow.png"));
    {
        QFile f(path("inbox/slow.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(slow.left(slow.size() / 2));
        f.flush();
        QThread::msleep(900);
        EXPECT_EQ(outputs().size(), 3);
        f.write(slow.mid(slow.size() / 2));
    }
    ASSERT_TRUE(waitForOutputs(4));
    // A broken photo fails and the watch goes on.
    {
        QFile broken(path("staging/broken.png"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(slow.left(100));
    }
    ASSERT_TRUE(QFile::rename(path("staging/broken.png"), path("inbox/broken.png")));
    QThread::msleep(200);
    ASSERT_TRUE(QFile::rename(path("staging/after.png"), path("inbox/after.png")));
    ASSERT_TRUE(waitForOutputs(5));
    QThread::msleep(1000); // time for any second take of a photo to show

    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "Status: Completed. 5 written, 0 skipped, 1 failed, 0 cancelled.");

    // Each photo once, counted on from the project's own, in the order they were complete.
    EXPECT_EQ(outputs(), QStringList({"01_first.jpg", "02_copied.jpg", "03_moved.jpg",
                                      "04_slow.jpg", "06_after.jpg"}))
        << lines.join('\n').toStdString();
    const auto header = im::readHeader(QFile::encodeName(path("out/04_slow.jpg")).toStdString());
    ASSERT_TRUE(header) << header.error();
    EXPECT_EQ(header->width, 48);
    const QStringList records = QString::fromUtf8(bytesOf(report)).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(records.size(), 6);
    int failed = 0;
    for (const QString& r : records)
        failed += r.contains("\"failed\"") && r.contains("broken.png") ? 1 : 0;
    EXPECT_EQ(failed, 1);
}

TEST_F(WatchTest, SubfoldersMadeDuringTheWatch) {
    photo(path("staging/deep.png"));
    ASSERT_TRUE(QDir().mkpath(path("staging/tree")));
    photo(path("staging/tree/inner.png"));
    QProcess p;
    start(p, {"--watch=" + path("inbox"), "--watch-subfolders", "--watch-settle=200",
              project(path("out"))});
    ASSERT_TRUE(QDir().mkpath(path("inbox/day1/raw")));
    QThread::msleep(200);
    ASSERT_TRUE(QFile::copy(path("staging/deep.png"), path("inbox/day1/raw/deep.png")));
    // A whole folder moved in: its photos are complete.
    ASSERT_TRUE(QDir().rename(path("staging/tree"), path("inbox/tree")));
    ASSERT_TRUE(waitForOutputs(2));
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    QStringList names = outputs();
    names.sort();
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(names.join(' ').contains("_deep.jpg")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.join(' ').contains("_inner.jpg")) << names.join(' ').toStdString();
}

TEST_F(WatchTest, OutputsThatWouldBeTakenAsInputsAreRefused) {
    const struct {
        const char* what;
        QString output;
        bool besideSources;
        QString folder;
    } cases[] = {
        {"output folder inside", path("inbox/done"), false, path("inbox")},
        {"output folder is the watched folder", path("inbox"), false, path("inbox")},
        {"the same folder by another name", path("inbox/../inbox/"), false, path("inbox")},
        {"outputs beside their sources", path("out"), true, path("inbox")},
    };
    for (const auto& c : cases) {
        const vx::test::Outcome o =
            vx::test::runBatch({"--watch=" + c.folder, project(c.output, {}, c.besideSources)});
        EXPECT_EQ(o.exitCode, 2) << c.what;
        EXPECT_TRUE(o.err.contains("watched folder")) << c.what << ": " << o.err.toStdString();
        EXPECT_FALSE(o.err.contains("watching")) << c.what;
    }
    const struct {
        QStringList args;
        const char* says;
    } bad[] = {
        {{"--watch=" + path("nothing-here"), project(path("out"))}, "is not a folder"},
        {{"--watch-subfolders", project(path("out"))}, "goes with --watch"},
        {{"--watch=" + path("inbox"), "--plan", project(path("out"))}, "does not go with"},
        {{"--watch=" + path("inbox"), "--shard=1/2", project(path("out"))}, "does not go with"},
    };
    for (const auto& b : bad) {
        const vx::test::Outcome o = vx::test::runBatch(b.args);
        EXPECT_EQ(o.exitCode, 2) << b.says;
        EXPECT_TRUE(o.err.contains(b.says)) << o.err.toStdString();
    }
}

} // namespace
