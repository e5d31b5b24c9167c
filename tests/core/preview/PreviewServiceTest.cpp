#include "core/preview/PreviewService.h"
#include "EventLoopWaits.h"
#include "core/batch/SourceReader.h"
#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "platform/imaging/Conversion.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Writers.h"
#include "support/PdfFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace vx::preview {
namespace {

namespace im = vx::imaging;

std::string local(const QString& p) {
    return QFile::encodeName(p).toStdString();
}

using eventloop::app;

// A chain touching every kind of rule: a size change, an effect, a stamp and a disabled entry.
QList<FilterItem> sampleChain() {
    return {
        {"Rotate", true, "90"},
        {"Brightness", true, "25"},
        {"Blur", false, "3"},
        {"Add Border", true, "6;16711680"},
        {"Watermark Text", true, defaultFilterValue(FilterKind::WatermarkText)},
        {"Date", true, defaultFilterValue(FilterKind::Date)},
        {"Sepia", true, "0"},
    };
}

im::Rgba8 pixelsOf(const im::Image& image) {
    auto bytes = im::toRgba8(image);
    EXPECT_TRUE(bytes.ok()) << bytes.error();
    return bytes.ok() ? bytes.value() : im::Rgba8{};
}

// Waits for the worker's next delivery (or gives up after the timeout).
struct Deliveries {
    QList<quint64> generations;
    QList<PreviewResult> results;
    QStringList statuses;

    explicit Deliveries(PreviewWorker& worker) {
        QObject::connect(&worker, &PreviewWorker::finished,
                         [this](quint64 g, const PreviewResult& r) {
                             generations << g;
                             results << r;
                         });
        QObject::connect(&worker, &PreviewWorker::statusChanged,
                         [this](quint64, const QString& s) { statuses << s; });
    }
    bool waitFor(int count, int timeoutMs = 60000) {
        return eventloop::waitUntil([&] { return generations.size() >= count; }, timeoutMs);
    }
    void drain(int ms) { eventloop::drain(ms); }
};

class PreviewServiceTest : public test::TempDirTest {
protected:
    void SetUp() override { app(); }
};

struct SourceCase {
    const char* name;
    int bands;
    im::OutputFormat format; // unused for the PDF
};

TEST_F(PreviewServiceTest, ChainPreviewEqualsTheBatchApplierForJpegPngWithAlphaAndPdfPageOne) {
    const SourceCase cases[] = {
        {"photo.jpg", 3, im::OutputFormat::Jpeg},
        {"alpha.png", 4, im::OutputFormat::Png},
        {"document.pdf", 3, im::OutputFormat::Jpeg},
    };
    PreviewWorker worker;
    Deliveries got(worker);
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        if (file.endsWith(".pdf")) {
            test::writePdfPages(file, {{150, 100}, {160, 100}});
        } else {
            im::EncodeOptions options;
            options.pngDepth = im::PixelDepth::Argb32;
            ASSERT_TRUE(im::writeImage(im::makeSamplePhoto(150, 100, c.bands), local(file),
                                       c.format, options)
                            .ok());
        }

        // What the batch does with page 1 of this photo.
        auto batchPage = LoadSourcePhoto(file, 1, false);
        ASSERT_TRUE(batchPage.ok()) << batchPage.error();
        ChainContext context;
        context.sourcePhotoPath = file;
        ASSERT_FALSE(ApplyFilterChain(batchPage.value(), sampleChain(), context));
        const im::Rgba8 expected = pixelsOf(batchPage.value());

        // The same page through the service, on the calling thread and on the worker.
        auto page = loadPage(file);
        ASSERT_TRUE(page.ok()) << page.error();
        if (c.bands == 4) {
            EXPECT_TRUE(page->image.hasAlpha());
        }
        PreviewRequest request;
        request.source = page->image;
        request.chain = sampleChain();
        request.sourcePhotoPath = file;
        const PreviewResult direct = render(request);
        ASSERT_TRUE(direct.ok) << direct.error.toStdString();
        EXPECT_EQ(direct.fullWidth, batchPage->width());
        EXPECT_EQ(direct.fullHeight, batchPage->height());
        EXPECT_EQ(direct.image.bands(), batchPage->bands());
        EXPECT_EQ(direct.picture.width, expected.width);
        EXPECT_TRUE(direct.picture.bytes == expected.bytes);

        PreviewRequest viaWorker;
        viaWorker.chain = sampleChain();
        const quint64 g = worker.requestPhoto(file, 1, viaWorker);
        const int before = got.generations.size();
        ASSERT_TRUE(got.waitFor(before + 1));
        EXPECT_EQ(got.generations.last(), g);
        const PreviewResult& threaded = got.results.last();
        ASSERT_TRUE(threaded.ok) << threaded.error.toStdString();
        EXPECT_TRUE(threaded.picture.bytes == expected.bytes);
    }
}

TEST_F(PreviewServiceTest, OneFilterIsAppliedEvenWhenDisabledAndTheDisplayPictureFitsMaxSide) {
    PreviewRequest request;
    request.source = im::makeSamplePhoto(300, 120);
    request.filter = FilterItem{"Add Border", false, "10;0"};
    request.maxSide = 80;
    const PreviewResult r = render(request);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.fullWidth, 320);
    EXPECT_EQ(r.fullHeight, 140);
    EXPECT_EQ(r.picture.width, 80);
    EXPECT_EQ(r.picture.height, 35);
    EXPECT_EQ(r.picture.bytes.size(), size_t(80 * 35 * 4));
}

TEST_F(PreviewServiceTest, AStandInFromAReducedCopyComesBeforeTheExactPicture) {
    PreviewRequest request;
    request.source = im::makeSamplePhoto(1000, 800);
    request.maxSide = 200;
    request.standInSide = 200;
    request.chain = {{"Negative", true, "0"}, {"Blur", false, "3"}, {"Brightness", true, "20"}};

    PreviewWorker worker;
    Deliveries got(worker);
    QList<PreviewResult> drafts;
    QObject::connect(&worker, &PreviewWorker::draftReady,
                     [&](quint64, const PreviewResult& r) { drafts << r; });
    const quint64 g = worker.request(request);
    ASSERT_TRUE(got.waitFor(1));
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_TRUE(drafts[0].draft);
    EXPECT_EQ(drafts[0].picture.width, 200);
    EXPECT_EQ(drafts[0].fullWidth, 1000);
    EXPECT_EQ(drafts[0].fullHeight, 800);
    EXPECT_EQ(got.generations, (QList<quint64>{g}));
    const PreviewResult exact = render(request);
    EXPECT_FALSE(got.results[0].draft);
    EXPECT_TRUE(got.results[0].picture.bytes == exact.picture.bytes);

    // No stand-in asked for, or a page already small: the exact picture only.
    PreviewRequest unasked = request;
    unasked.standInSide = 0;
    PreviewRequest small = request;
    small.source = im::makeSamplePhoto(280, 200);
    for (const PreviewRequest* r : {&unasked, &small}) {
        drafts.clear();
        const quint64 only = worker.request(*r);
        ASSERT_TRUE(got.waitFor(got.generations.size() + 1));
        EXPECT_EQ(got.generations.last(), only);
        EXPECT_TRUE(drafts.isEmpty());
    }
}

TEST_F(PreviewServiceTest, ACancelSeenAtAFilterBoundaryLeavesNothingToShow) {
    PreviewRequest request;
    request.source = im::makeSamplePhoto(60, 40);
    request.chain = {
        {"Add Border", true, "1;0"}, {"Add Border", true, "1;0"}, {"Add Border", true, "1;0"}};
    int entries = 0;
    RenderHooks hooks;
    hooks.status = [&](const QString&) { ++entries; };
    hooks.isCancelled = [&] { return entries >= 2; };
    const PreviewResult r = render(request, hooks);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(entries, 2);
    EXPECT_TRUE(r.picture.bytes.empty());
}

TEST_F(PreviewServiceTest, AnUnreadablePhotoIsReportedNotShown) {
    const QString file = path("broken.jpg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a photo");
    f.close();
    PreviewWorker worker;
    Deliveries got(worker);
    worker.requestPhoto(file, 1, {});
    ASSERT_TRUE(got.waitFor(1));
    EXPECT_FALSE(got.results.last().ok);
    EXPECT_FALSE(got.results.last().error.isEmpty());
}

// The details viewer only shows the page: a large JPEG is decoded reduced, yet reports its size
// in the file; a filtered request on the same worker then gets the page in full again.
TEST_F(PreviewServiceTest, APictureOnlyRequestDecodesAJpegReducedButReportsItsFullSize) {
    const QString file = path("large.jpg");
    ASSERT_TRUE(
        im::writeImage(im::makeSamplePhoto(1600, 1200), local(file), im::OutputFormat::Jpeg));
    PreviewWorker worker;
    Deliveries got(worker);
    PreviewRequest shown;
    shown.maxSide = 200;
    shown.pictureOnly = true;
    worker.requestPhoto(file, 1, shown);
    ASSERT_TRUE(got.waitFor(1));
    const PreviewResult& picture = got.results.last();
    ASSERT_TRUE(picture.ok) << picture.error.toStdString();
    EXPECT_EQ(picture.fullWidth, 1600);
    EXPECT_EQ(picture.fullHeight, 1200);
    EXPECT_EQ(picture.picture.width, 200);
    EXPECT_EQ(picture.picture.height, 150);
    EXPECT_EQ(picture.image.width(), 400); // decoded at 1/4: 1.5 times the shown size or more

    PreviewRequest filtered;
    filtered.maxSide = 200;
    filtered.chain = {{"Negative", true, "0"}};
    worker.requestPhoto(file, 1, filtered);
    ASSERT_TRUE(got.waitFor(2));
    ASSERT_TRUE(got.results.last().ok);
    EXPECT_EQ(got.results.last().image.width(), 1600);
    EXPECT_EQ(got.results.last().fullWidth, 1600);
}

TEST_F(PreviewServiceTest, TheNewestRequestWinsAndASupersededRebuildStopsAtItsNextFilter) {
    // A slow chain: many passes of one neighbourhood effect on a mid-size photo.
    PreviewRequest slow;
    slow.source = im::makeSamplePhoto(1600, 1200);
    for (int i = 0; i < 12; ++i)
        slow.chain << FilterItem{"Blur", true, "10"};
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(render(slow).ok);
    const qint64 wholeChainMs = clock.elapsed();

    PreviewRequest quick;
    quick.source = im::makeSamplePhoto(40, 30);
    quick.chain = {{"Add Border", true, "2;0"}};

    PreviewWorker worker;
    Deliveries got(worker);
    // Requests that pile up before the worker gets to them: only the last one is delivered.
    worker.request(slow);
    worker.request(slow);
    const quint64 last = worker.request(quick);
    ASSERT_TRUE(got.waitFor(1));
    got.drain(100);
    EXPECT_EQ(got.generations, (QList<quint64>{last}));

    // A rebuild already under way: as soon as it reports its first filter, a newer request
    // arrives; the old one stops at its next filter and only the newer one is shown.
    got.generations.clear();
    got.results.clear();
    got.statuses.clear();
    const quint64 old = worker.request(slow);
    QEventLoop loop;
    QObject::connect(&worker, &PreviewWorker::statusChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(got.statuses.size(), 1);
    clock.restart();
    const quint64 newer = worker.request(quick);
    ASSERT_TRUE(got.waitFor(1));
    const qint64 replacedMs = clock.elapsed();
    got.drain(200);
    EXPECT_EQ(got.generations, (QList<quint64>{newer}));
    EXPECT_NE(old, newer);
    EXPECT_EQ(got.results.last().fullWidth, 44);
    // Had the old rebuild run to its end, the newer picture would have waited for all twelve
    // filters; stopping at the boundary costs at most one or two of them.
    EXPECT_LT(replacedMs, wholeChainMs / 2) << "whole chain " << wholeChainMs << " ms";
}

TEST_F(PreviewServiceTest, CancelForgetsEveryRequest) {
    PreviewRequest request;
    request.source = im::makeSamplePhoto(400, 300);
    request.chain = {{"Blur", true, "5"}};
    PreviewWorker worker;
    Deliveries got(worker);
    worker.request(request);
    worker.cancel();
    got.drain(800);
    EXPECT_TRUE(got.generations.isEmpty());
}

TEST_F(PreviewServiceTest, DestroyingTheWorkerDuringARebuildWaitsForItQuietly) {
    PreviewRequest request;
    request.source = im::makeSamplePhoto(1200, 900);
    for (int i = 0; i < 6; ++i)
        request.chain << FilterItem{"Blur", true, "10"};
    auto worker = std::make_unique<PreviewWorker>();
    Deliveries got(*worker);
    worker->request(request);
    QThread::msleep(50);
    worker.reset();
    got.drain(100);
    EXPECT_TRUE(got.generations.isEmpty());
}

// One filter that runs for hours (the filter editor's preview of a hand-edited pass count): a
// newer request, and the worker's owner going away (the editor closing), stop it inside, so
// neither waits for it. Bounds are generous: the speed itself is no unit test's business.
TEST_F(PreviewServiceTest, ANewerRequestOrTheOwnerClosingStopsAFilterInsideItsPasses) {
    PreviewRequest endless;
    endless.source = im::makeSamplePhoto(1200, 900);
    endless.filter = FilterItem{"Blur", true, "32767"};
    PreviewRequest quick;
    quick.source = im::makeSamplePhoto(40, 30);
    quick.chain = {{"Add Border", true, "2;0"}};

    auto worker = std::make_unique<PreviewWorker>();
    Deliveries got(*worker);
    worker->request(endless);
    got.drain(300);
    QElapsedTimer clock;
    clock.start();
    const quint64 newer = worker->request(quick);
    ASSERT_TRUE(got.waitFor(1, 5000));
    EXPECT_EQ(got.generations, (QList<quint64>{newer}));

    worker->request(endless);
    got.drain(300);
    clock.restart();
    worker.reset();
    EXPECT_LT(clock.elapsed(), 5000);
}

} // namespace
} // namespace vx::preview
