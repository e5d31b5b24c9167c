// The memory budget of the pages in flight counts what the photo the run is at really takes:
// a multi-page source read on the run's own thread, and the Photo CD decoder's working memory.

#include "BatchFixtures.h"
#include "core/batch/OutputNaming.h"
#include "core/batch/PageScheduler.h"
#include "platform/imaging/internal/VipsStart.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <vips/vips8>

using namespace vx;
using namespace vx::test;

namespace {

class SchedulerBudgetTest : public BatchFolderTest {
protected:
    // The Photo CD fixture is written by ImageMagick, a libvips module.
    static void SetUpTestSuite() { vx::imaging::detail::ensureVipsModules(); }

    // How many photos after the first start while the run is at the first.
    int startedAhead(const QString& first, std::uint64_t budget) {
        Job job = jobOf({first, in("b.jpg"), in("c.jpg")}, out());
        const OutputNaming naming(job.settings);
        const std::atomic<bool> cancelled{false};
        PageScheduler scheduler(job, naming, cancelled);
        scheduler.setJobs(4);
        scheduler.setMemoryBudget(budget);
        const auto photo = scheduler.take(0);
        const int ahead = scheduler.photosAhead();
        scheduler.drop();
        return ahead;
    }

    void SetUp() override {
        BatchFolderTest::SetUp();
        writePhoto(in("b.jpg"), 100, 100);
        writePhoto(in("c.jpg"), 100, 100);
    }
};

TEST_F(SchedulerBudgetTest, MultiPageSourceOnTheRunsThreadCounts) {
    // 3 pages of 600 x 600: 1.4 MB a page decoded in full, against 40 kB for each small photo.
    writeTiffPages(in("doc.tif"), 3, 600, 600);
    EXPECT_EQ(startedAhead(in("doc.tif"), 64ull << 20), 2); // room for everything
    EXPECT_EQ(startedAhead(in("doc.tif"), 1ull << 20), 0);  // the document alone fills it
}

TEST_F(SchedulerBudgetTest, PhotoCdDecodingCounts) {
    // A 768 x 512 image pac: 1.5 MB as a picture, some 12 MB while it is decoded.
    const std::string pac = QFile::encodeName(in("a.pcd")).toStdString();
    vips::VImage::black(768, 512, vips::VImage::option()->set("bands", 3))
        .magicksave(pac.c_str(), vips::VImage::option()->set("format", "PCD"));
    EXPECT_EQ(startedAhead(in("a.pcd"), 64ull << 20), 2);
    EXPECT_EQ(startedAhead(in("a.pcd"), 5ull << 20), 0);
}

} // namespace
