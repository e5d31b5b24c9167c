// The web formats through a whole run: each page of a multi-page source becomes its own file
// (none of them makes a single document), with the job's options and the photo's alpha.

#include "BatchFixtures.h"
#include "core/batch/BatchRun.h"
#include "core/batch/OutputFormats.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

namespace {

using WebOutputTest = BatchFolderTest;

// Ties a photo format's list position to the extension the run is expected to give its files.
struct WebCase {
    int format;
    const char* extension;
};
// Positions 14 to 17 are the web formats, matching the extension table checked in
// OutputFormats.ExtensionsAndEntries.
const WebCase webCases[] = {{14, ".webp"}, {15, ".avif"}, {16, ".jxl"}, {17, ".heic"}};

TEST_F(WebOutputTest, MultiPageSourcesWriteOneFilePerPage) {
    writeTiffPages(in("scan.tif"), 3, 30, 20);
    writePhoto(in("one.png"), 24, 16);
    for (const WebCase& c : webCases) {
        SCOPED_TRACE(c.extension);
        // None of these formats may gather pages into one document, so the three TIF pages must
        // come out as three files.
        EXPECT_FALSE(canBeSingleDocument(c.format));
        // Emptying the folder each round keeps the exact file list below from picking up the
        // previous format's files.
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        Job job = jobOf({in("scan.tif"), in("one.png")}, out());
        job.settings.cboPhotoFormat = c.format;
        Recorder rec;
        const Job done = runJob(job, rec);
        // One word per source, so the three-page scan still reports a single 100 %.
        EXPECT_EQ(words(done), QStringList({"100 %", "100 %"}));
        const QString ext = QString::fromLatin1(c.extension);
        // The one-page source keeps its base name, while each page of the scan gets -1 to -3 after
        // its base name.
        EXPECT_EQ(filesIn(out()),
                  QStringList({"one" + ext, "scan-1" + ext, "scan-2" + ext, "scan-3" + ext}));
        EXPECT_EQ(sizeOf(out("scan-2" + ext)), std::make_pair(31, 20)); // each page its own
    }
}

TEST_F(WebOutputTest, TheJobsOptionsReachTheEncoder) {
    writePhoto(in("photo.png"), 96, 64);
    struct Run {
        int format;
        const char* extension;
        std::function<void(JobSettings&)> low;
        std::function<void(JobSettings&)> high;
    };
    const Run runs[] = {
        {14, ".webp", [](JobSettings& s) { s.sldWebPQuality = 10; },
         [](JobSettings& s) { s.chkWebPLossless = true; }},
        {15, ".avif", [](JobSettings& s) { s.sldAvifQuality = 10; },
         [](JobSettings& s) { s.sldAvifQuality = 95; }},
        {16, ".jxl", [](JobSettings& s) { s.sldJxlQuality = 10; },
         [](JobSettings& s) { s.chkJxlLossless = true; }},
        {17, ".heic", [](JobSettings& s) { s.sldHeicQuality = 10; },
         [](JobSettings& s) { s.sldHeicQuality = 95; }},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.extension);
        // Sizes of the low run and the high run of one format, at index 0 and 1.
        qint64 sizes[2] = {};
        for (int i = 0; i < 2; ++i) {
            QDir(out()).removeRecursively();
            QDir().mkpath(out());
            Job job = jobOf({in("photo.png")}, out());
            job.settings.cboPhotoFormat = r.format;
            (i == 0 ? r.low : r.high)(job.settings);
            Recorder rec;
            EXPECT_EQ(words(runJob(job, rec)), QStringList({"100 %"}));
            sizes[i] = QFileInfo(out(QStringLiteral("photo") + r.extension)).size();
        }
        // QFileInfo reports 0 for a file that is not there, so this also proves the low run wrote
        // its file.
        EXPECT_GT(sizes[0], 0);
        // The smaller low-quality file shows that the format's own option reached its encoder.
        EXPECT_LT(sizes[0], sizes[1]);
    }
}

} // namespace
