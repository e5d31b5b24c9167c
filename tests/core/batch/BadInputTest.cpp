#include "BatchFixtures.h"
#include "platform/imaging/Loader.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

namespace {

class BadInputTest : public BatchFolderTest {
protected:
    void TearDown() override {
        if (mounted)
            QProcess::execute("umount", {out()});
        vx::imaging::setPixelLimit(vx::imaging::kDefaultPixelLimit);
    }

    // A small tmpfs over the output folder (a full disk), optionally read-only.
    bool mountOutput(const QString& size, bool readOnly) {
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", out()}) != 0)
            return false;
        mounted = true;
        return !readOnly || QProcess::execute("mount", {"-o", "remount,ro", out()}) == 0;
    }
    bool mounted = false;
};

} // namespace

TEST_F(BadInputTest, UnreadablePhotosFailAndTheRunGoesOn) {
    writePhoto(in("good.jpg"), 40, 30);
    writeBytes(in("empty.jpg"), "");
    const QByteArray jpeg = readBytes(in("good.jpg"));
    writeBytes(in("truncated.jpg"), jpeg.left(jpeg.size() / 2));
    writeBytes(in("text.png"), "this is not a picture\n");
    writePhoto(in("huge.png"), 200, 200);
    writeTiffPages(in("pages.tif"), 2, 40, 30);
    const QByteArray tiff = readBytes(in("pages.tif"));
    writeBytes(in("cut.tif"), tiff.left(tiff.size() / 3));
    vx::imaging::setPixelLimit(150 * 150);

    Job job = jobOf({in("missing.jpg"), in("empty.jpg"), in("truncated.jpg"), in("text.png"),
                     in("huge.png"), in("cut.tif"), in("good.jpg")},
                    out());
    Recorder rec;
    const Job done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList({"fail", "fail", "fail", "fail", "fail", "fail", "100 %"}));
    for (const PageResult& r : rec.pages) {
        if (r.outcome == PageOutcome::Failed) {
            EXPECT_FALSE(r.reason.isEmpty()) << r.sourcePath.toStdString();
        }
    }
    EXPECT_EQ(filesIn(out()), QStringList({"good.jpg"}));
    EXPECT_EQ(rec.summary.failed, 6);
    EXPECT_EQ(rec.summary.written, 1);
}

TEST_F(BadInputTest, FullDiskFailsThePagesNotWrittenAndLeavesNoPartialFile) {
    writePhoto(in("small.png"), 16, 16);
    writePhoto(in("large.png"), 1500, 1500);
    writePhoto(in("small2.png"), 16, 16);
    if (!mountOutput("64k", false))
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
    Job job = jobOf({in("small.png"), in("large.png"), in("small2.png")}, out());
    job.settings.cboPhotoFormat = 6; // PNG: far larger than 64 KB
    Recorder rec;
    const Job done = runJob(job, rec);
    EXPECT_EQ(words(done), QStringList({"100 %", "fail", "100 %"}));
    ASSERT_EQ(rec.pages.size(), 3u);
    EXPECT_FALSE(rec.pages[1].reason.isEmpty());
    EXPECT_EQ(filesIn(out()), QStringList({"small.png", "small2.png"}));
}

TEST_F(BadInputTest, ReadOnlyOutputFolderFailsEveryPage) {
    writePhoto(in("a.png"), 16, 16);
    writeTiffPages(in("t.tif"), 2, 16, 16);
    if (!mountOutput("1m", true))
        GTEST_SKIP() << "cannot mount a read-only tmpfs here (needs root and mount rights)";
    Job job = jobOf({in("a.png"), in("t.tif")}, out());
    Recorder rec;
    runJob(job, rec);
    EXPECT_EQ(rec.eventsStartingWith("page"),
              QStringList({"page 0 0 fail", "page 1 1 fail", "page 1 2 fail"}));
    EXPECT_TRUE(filesIn(out()).isEmpty());

    job.settings.cboPhotoFormat = 8; // a single document cannot even begin
    job.settings.chkTIFFSingle = true;
    Recorder doc;
    runJob(job, doc);
    EXPECT_EQ(doc.eventsStartingWith("page"),
              QStringList({"page 0 0 fail", "page 1 1 fail", "page 1 2 fail"}));
}
