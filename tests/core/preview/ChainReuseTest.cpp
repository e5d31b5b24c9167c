// Chain results kept between renders (ChainCheckpoint), and the worker's stand-ins and exact
// pictures around them: a kept picture never shows an earlier chain, a superseded exact picture
// is stopped and never delivered, and a moving slider gets stand-ins only.

#include "EventLoopWaits.h"
#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "core/preview/ChainCheckpoint.h"
#include "core/preview/PreviewService.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Pixels.h"
#include "platform/imaging/Writers.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::preview {
namespace {

namespace im = vx::imaging;

std::vector<std::uint8_t> bytesOf(const im::Image& image) {
    auto rgba = im::toRgba8(image);
    EXPECT_TRUE(rgba.ok()) << rgba.error();
    return rgba.ok() ? rgba.value().bytes : std::vector<std::uint8_t>{};
}

// The chain applied from the page, as the batch applies it.
std::vector<std::uint8_t> fromScratch(const im::Image& page, const QList<FilterItem>& chain,
                                      const ChainContext& context = {}) {
    im::Image image = page;
    EXPECT_FALSE(ApplyFilterChain(image, chain, context));
    return bytesOf(image);
}

QList<FilterItem> fiveFilters(const QString& last = "20;40;10") {
    return {
        {"Brightness", true, "20"},
        {"Blur", true, "2"},
        {"Watermark Text", true, "Vellumix;DejaVu Sans;24;True;False;16777215;1;CenterBottom;0;9"},
        {"Add Border", true, "6;255"},
        {"Hue / Saturation", true, last},
    };
}

// A sequence of edits, each checked against the chain applied from scratch, with how many of
// its entries the kept picture spared. The page, the Date stamp's photo and the marked
// rectangle are part of what must match, and entries that read more than their settings (the
// Date stamp, the watermark image) are never passed over.
TEST(ChainCheckpoint, EveryRenderEqualsTheChainFromScratchWhateverWasKept) {
    const im::Image page = im::makeSamplePhoto(240, 160);
    const im::Image otherPage = im::makeSamplePhoto(240, 160, 1);
    struct Step {
        const char* what;
        QList<FilterItem> chain;
        bool otherPage = false;
        std::optional<QRect> region = std::nullopt;
        int reused;
    };
    QList<FilterItem> editedThird = fiveFilters();
    editedThird[2].value = "Other;DejaVu Sans;24;True;False;0;1;LeftTop;0;9";
    QList<FilterItem> thirdOff = editedThird;
    thirdOff[2].enabled = false;
    QList<FilterItem> withDate = fiveFilters();
    withDate.insert(1, {"Date", true, "3;1;DejaVu Sans;20;False;False;0;0;LeftTop;0;7"});
    QList<FilterItem> withDateEdited = withDate;
    withDateEdited.last().value = "50;0;0";
    const Step steps[] = {
        {"first render: kept before the last entry", fiveFilters(), false, {}, 0},
        {"last entry changed", fiveFilters("30;40;10"), false, {}, 4},
        {"last entry changed again", fiveFilters("40;40;10"), false, {}, 4},
        {"third entry changed: kept before it from now on", editedThird, false, {}, 0},
        {"third entry changed again", thirdOff, false, {}, 2},
        {"the same chain on another page", thirdOff, true, {}, 0},
        {"back to the first page", thirdOff, false, {}, 0},
        {"a marked rectangle", thirdOff, false, QRect(10, 10, 100, 60), 0},
        {"the rectangle cleared", thirdOff, false, {}, 0},
        {"a Date stamp second", withDate, false, {}, 0},
        {"after it, the last entry changed: kept before the stamp", withDateEdited, false, {}, 1},
        {"back to five: the kept brightness still fits", fiveFilters(), false, {}, 1},
        {"shortened to three", fiveFilters().mid(0, 3), false, {}, 1},
        {"an empty chain", {}, false, {}, 0},
    };
    ChainCheckpoint checkpoint;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const im::Image& source = s.otherPage ? otherPage : page;
        ChainContext context;
        context.regionOfInterest = s.region;
        im::Image image = source;
        const ChainCheckpoint::Input input{s.otherPage ? "other" : "page", "", s.region};
        EXPECT_FALSE(checkpoint.apply(image, input, s.chain, context));
        EXPECT_EQ(checkpoint.reusedEntries(), s.reused);
        EXPECT_TRUE(bytesOf(image) == fromScratch(source, s.chain, context));
    }
}

// A render stopped part-way keeps nothing of its own: the next one starts from what was kept
// before, and equals the chain from scratch.
TEST(ChainCheckpoint, AStoppedRenderKeepsNothingHalfDone) {
    const im::Image page = im::makeSamplePhoto(240, 160);
    ChainCheckpoint checkpoint;
    im::Image image = page;
    ASSERT_FALSE(checkpoint.apply(image, {"page", "", {}}, fiveFilters(), {}));
    ASSERT_EQ(checkpoint.keptEntries(), 4);

    QList<FilterItem> edited = fiveFilters();
    edited[1].value = "4";
    int started = 0;
    ChainContext stopping;
    stopping.status = [&](const QString&) { ++started; };
    stopping.isCancelled = [&] { return started >= 1; };
    image = page;
    EXPECT_TRUE(checkpoint.apply(image, {"page", "", {}}, edited, stopping));

    image = page;
    EXPECT_FALSE(checkpoint.apply(image, {"page", "", {}}, edited, {}));
    EXPECT_EQ(checkpoint.reusedEntries(), 0);
    EXPECT_TRUE(bytesOf(image) == fromScratch(page, edited));
}

// Waits for the worker's deliveries through the event loop.
struct Deliveries {
    QList<quint64> exact;
    QList<PreviewResult> results;
    QList<quint64> standIns;
    QList<PreviewResult> drafts;
    QList<int> positions; // chain progress of the exact pictures

    explicit Deliveries(PreviewWorker& worker) {
        QObject::connect(&worker, &PreviewWorker::finished,
                         [this](quint64 g, const PreviewResult& r) {
                             exact << g;
                             results << r;
                         });
        QObject::connect(&worker, &PreviewWorker::draftReady,
                         [this](quint64 g, const PreviewResult& r) {
                             standIns << g;
                             drafts << r;
                         });
        QObject::connect(&worker, &PreviewWorker::chainProgress,
                         [this](quint64, int position, int) { positions << position; });
    }
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
        return eventloop::waitUntil(done, timeoutMs);
    }
    void drain(int ms) { eventloop::drain(ms); }
    void clear() { *this = Deliveries(); }

private:
    Deliveries() = default;
};

class WorkerStandInTest : public test::TempDirTest {
protected:
    void SetUp() override {
        eventloop::app();
        photo_ = path("photo.jpg");
        ASSERT_TRUE(im::writeImage(im::makeSamplePhoto(2400, 1600),
                                   QFile::encodeName(photo_).toStdString(),
                                   im::OutputFormat::Jpeg));
    }
    static PreviewRequest chainRequest(const QList<FilterItem>& chain) {
        PreviewRequest r;
        r.chain = chain;
        r.maxSide = 600;
        r.standInSide = 600;
        return r;
    }
    QString photo_;
};

// A stand-in for any chain first, then the exact picture; changing the last entry reports only
// that entry's progress (the others come from the kept picture), and both pictures equal the
// chain applied from scratch: the stand-in's to the copy, the exact one's to the page.
TEST_F(WorkerStandInTest, AnyChainGetsAStandInAndAChangedLastEntryRecomputesOnlyItself) {
    PreviewWorker worker;
    Deliveries got(worker);
    const quint64 first = worker.requestPhoto(photo_, 1, chainRequest(fiveFilters()));
    ASSERT_TRUE(got.waitUntil([&] { return got.exact.size() == 1; }));
    ASSERT_EQ(got.standIns, (QList<quint64>{first}));
    EXPECT_TRUE(got.drafts[0].draft);
    EXPECT_EQ(got.drafts[0].picture.width, 600);
    // The copy's result scaled back: 2400 plus twice a 6-pixel border.
    EXPECT_NEAR(got.drafts[0].fullWidth, 2412, 4);
    EXPECT_EQ(got.results[0].fullWidth, 2412);
    EXPECT_EQ(got.positions, (QList<int>{0, 1, 2, 3, 4}));

    got.positions.clear();
    const QList<FilterItem> changed = fiveFilters("60;10;0");
    worker.requestPhoto(photo_, 1, chainRequest(changed));
    ASSERT_TRUE(got.waitUntil([&] { return got.exact.size() == 2; }));
    EXPECT_EQ(got.positions, (QList<int>{4}));
    auto page = loadPage(photo_);
    ASSERT_TRUE(page);
    EXPECT_TRUE(bytesOf(got.results[1].image) == fromScratch(page->image, changed));
    EXPECT_EQ(got.standIns.size(), 2);
}

// While a slider moves only stand-ins come, the newest last; an exact picture under way when a
// newer change arrives is stopped and never delivered, and the one for the hand at rest is.
TEST_F(WorkerStandInTest, AMovingSliderGetsStandInsOnlyAndASupersededExactPictureNeverArrives) {
    PreviewWorker worker;
    Deliveries got(worker);
    auto moving = [&](int level) {
        PreviewRequest r = chainRequest({});
        r.filter = FilterItem{"Brightness", true, QString::number(level)};
        r.standInOnly = true;
        return r;
    };
    quint64 last = 0;
    for (int level = 10; level <= 50; level += 10)
        last = worker.requestPhoto(photo_, 1, moving(level));
    ASSERT_TRUE(got.waitUntil([&] { return got.standIns.contains(last); }));
    got.drain(300);
    EXPECT_TRUE(got.exact.isEmpty());
    EXPECT_EQ(got.standIns.last(), last);

    // Moves coming faster than a stand-in is computed: stand-ins still arrive while the hand
    // moves, each newer than the one before.
    got.standIns.clear();
    QTimer hand;
    int level = 0;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        PreviewRequest r = chainRequest({});
        for (int i = 0; i < 6; ++i)
            r.chain << FilterItem{"Emboss", true, "3"};
        r.chain << FilterItem{"Brightness", true, QString::number(++level % 100)};
        r.standInOnly = true;
        worker.requestPhoto(photo_, 1, r);
    });
    hand.start(5);
    got.drain(1500);
    hand.stop();
    EXPECT_GE(got.standIns.size(), 2);
    EXPECT_TRUE(std::is_sorted(got.standIns.begin(), got.standIns.end()));
    EXPECT_TRUE(got.exact.isEmpty());

    // A slow exact picture: its stand-in arrives, then a newer request supersedes it.
    PreviewRequest slow = chainRequest({});
    for (int i = 0; i < 8; ++i)
        slow.chain << FilterItem{"Blur", true, "10"};
    const quint64 superseded = worker.requestPhoto(photo_, 1, slow);
    ASSERT_TRUE(got.waitUntil([&] { return got.standIns.contains(superseded); }));
    QElapsedTimer clock;
    clock.start();
    PreviewRequest rest = chainRequest({});
    rest.filter = FilterItem{"Brightness", true, "50"};
    const quint64 resting = worker.requestPhoto(photo_, 1, rest);
    ASSERT_TRUE(got.waitUntil([&] { return got.exact.contains(resting); }, 20000));
    got.drain(300);
    EXPECT_EQ(got.exact, (QList<quint64>{resting}));
    auto page = loadPage(photo_);
    ASSERT_TRUE(page);
    im::Image expected = page->image;
    ApplyFilter(expected, {"Brightness", true, "50"});
    EXPECT_TRUE(bytesOf(got.results.last().image) == bytesOf(expected));
}

} // namespace
} // namespace vx::preview
