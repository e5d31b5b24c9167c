// Ctrl-C while a filter runs for minutes on a photo: vellumix-batch ends within moments, the
// photo in progress is reported cancelled and leaves nothing, and the photos before it are the
// files an uninterrupted run writes.
#include "BatchProcess.h"
#include "core/batch/Job.h"
#include "core/persist/ProjectFile.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Writers.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace vx;
namespace im = vx::imaging;

namespace {

class InterruptTest : public vx::test::TempDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(path("in")));
        for (const auto& [name, w, h] :
             {std::tuple{"a.png", 16, 12}, std::tuple{"b.png", 1500, 1000},
              std::tuple{"c.png", 16, 12}})
            ASSERT_TRUE(im::writeImage(im::makeSamplePhoto(w, h),
                                       QFile::encodeName(path("in/") + name).toStdString(),
                                       im::OutputFormat::Png));
    }
    // A project writing the named photos into `folder` through a chain whose second filter
    // runs for minutes on the large photo.
    QString project(const QStringList& names, const QString& folder) {
        Job job;
        job.settings = JobSettings::newProject(path(folder + "/"));
        for (const QString& n : names)
            job.photos.append(PhotoItem::fromPath(path("in/" + n)));
        job.filters = {{"Smooth", true, "2"}, {"Blur", true, "600"}};
        const QString file = path(folder + ".vlmx");
        EXPECT_TRUE(SaveProject(job, file).ok);
        return file;
    }
    QStringList files(const QString& folder) const {
        return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QByteArray bytes(const QString& file) const {
        QFile f(path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(InterruptTest, CtrlCInsideALongFilterEndsTheRunAndLeavesNothingOfThatPhoto) {
    using Clock = std::chrono::steady_clock;
    const vx::test::Outcome whole = vx::test::runBatch({project({"a.png"}, "ref")});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
        SCOPED_TRACE(jobs);
        QDir(path("out")).removeRecursively();
        QProcess p;
        p.start(VELLUMIX_BATCH_EXE, {jobs, project({"a.png", "b.png", "c.png"}, "out")});
        // The first photo's line, then well inside the second one's blur.
        ASSERT_TRUE(p.waitForStarted());
        const Clock::time_point started = Clock::now();
        while (!p.canReadLine() && p.state() == QProcess::Running &&
               Clock::now() - started < std::chrono::seconds(60))
            p.waitForReadyRead(1000);
        ASSERT_TRUE(p.canReadLine()) << p.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point interrupted = Clock::now();
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_LT(Clock::now() - interrupted, std::chrono::seconds(5));
        EXPECT_EQ(p.exitCode(), 3);
        const QStringList lines =
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith("100 %\t")) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith("cancelled\t" + path("in/b.png")))
            << lines[1].toStdString();
        // The photo the cancel left unwritten is counted; the one it never reached is not a page.
        EXPECT_EQ(lines[2], "Status: Cancelled. 1 written, 0 skipped, 0 failed, 1 cancelled.");
        // No temporary file either.
        EXPECT_EQ(files("out"), QStringList({"a.jpg"}));
        EXPECT_EQ(bytes("out/a.jpg"), bytes("ref/a.jpg"));
    }
}
