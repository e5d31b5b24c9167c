// The previews' response on a 6000 x 4000 photo: time from a settings change to the picture on
// the preview worker, for a 5-filter chain and for every single filter, the first picture after
// choosing the photo, changing the chain's last filter, and a slider dragged for two seconds
// (a change every 40 ms): pictures delivered per second during the drag, and the time from the
// hand resting to the exact picture. "stand-in" is the picture computed on a copy sized for the
// view, "exact" the full-size result scaled for display. CPU time (user + system, both cores)
// is given beside the wall clock, which a loaded machine inflates.
//
//   bench_preview [--all]   (--all lists every filter, not only the slowest)

#include "PhotoLike.h"

#include "core/filters/FilterCatalogue.h"
#include "core/preview/PreviewService.h"
#include "platform/imaging/Writers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vx;
using namespace vx::preview;
namespace img = vx::imaging;

namespace {

constexpr int displaySide = 2048; // what the chain preview hands to its viewer
constexpr int viewSide = 500;     // a preview area of a few hundred pixels

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until the worker delivers its exact picture, ticking a 5 ms timer to find
// the longest stretch in which the loop could not run.
struct Timing {
    double firstMs = -1; // the stand-in, when the request has one
    double ms = 0;       // the exact picture
    double cpuMs = 0;
    double longestStallMs = 0;
    int standIns = 0;
    int exact = 0;
    bool ok = false;
};

Timing waitForPicture(PreviewWorker& worker, const std::function<void()>& start) {
    Timing t;
    QEventLoop loop;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        t.longestStallMs = std::max(t.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    auto draft = QObject::connect(&worker, &PreviewWorker::draftReady, [&] {
        if (t.firstMs < 0)
            t.firstMs = clock.nsecsElapsed() / 1e6;
        ++t.standIns;
    });
    auto done =
        QObject::connect(&worker, &PreviewWorker::finished, [&](quint64, const PreviewResult& r) {
            t.ms = clock.nsecsElapsed() / 1e6;
            t.ok = r.ok;
            ++t.exact;
            loop.quit();
        });
    const double cpu = cpuSeconds();
    clock.start();
    sinceTick.start();
    tick.start();
    start();
    loop.exec();
    t.cpuMs = (cpuSeconds() - cpu) * 1000;
    QObject::disconnect(done);
    QObject::disconnect(draft);
    return t;
}

PreviewRequest sized(PreviewRequest r) {
    r.maxSide = displaySide;
    r.standInSide = 2 * viewSide;
    return r;
}

PreviewRequest chainRequest(const QString& lastValue) {
    PreviewRequest r;
    r.chain = {
        {"Brightness", true, "20"},
        {"Blur", true, "3"},
        {"Watermark Text", true,
         "Vellumix Pro;DejaVu Sans;96;True;False;16777215;1;CenterBottom;0;16"},
        {"Add Border", true, "40;0"},
        {"Hue / Saturation", true, lastValue},
    };
    return sized(r);
}

QString middleValue(const FilterInfo& info, const QString& overlay) {
    switch (info.layout) {
    case ValueLayout::Passes:
        return "5";
    case ValueLayout::Level:
        return "50";
    case ValueLayout::Angle:
        return "30";
    case ValueLayout::Mode:
        return "2";
    case ValueLayout::ColorBalance:
        return "60;-30;20";
    case ValueLayout::HueSaturation:
        return "50;50;50";
    case ValueLayout::Wave:
        return "50;50";
    case ValueLayout::Flip:
        return "1;0";
    case ValueLayout::Border:
        return "25;255";
    case ValueLayout::Crop:
        return "1000;1000;3000;2000";
    case ValueLayout::TextStamp:
        return "Vellumix Pro;DejaVu Sans;48;True;False;255;1;CenterCenter;0;14";
    case ValueLayout::DateStamp:
        return "2;0;DejaVu Sans;48;False;False;0;1;RightBottom;0;14";
    case ValueLayout::WatermarkImage:
        return overlay + ";50;CenterCenter";
    case ValueLayout::NoSettings:
        break;
    }
    return "0";
}

void print(const char* what, const Timing& t) {
    char first[32] = "        -";
    if (t.firstMs >= 0)
        std::snprintf(first, sizeof first, "%6.0f ms", t.firstMs);
    std::printf("%-48s stand-in %s  exact %6.0f ms  cpu %6.0f ms  (loop stalled <= %3.0f ms)%s\n",
                what, first, t.ms, t.cpuMs, t.longestStallMs, t.ok ? "" : "  FAILED");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool all = app.arguments().contains(QStringLiteral("--all"));
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.jpg");
    const QString overlay = dir.filePath("overlay.png");
    img::EncodeOptions png;
    png.pngDepth = img::PixelDepth::Argb32;
    if (!img::writeImage(photoLike(6000, 4000), QFile::encodeName(photo).toStdString(),
                         img::OutputFormat::Jpeg) ||
        !img::writeImage(img::makeSamplePhoto(1600, 800, 4),
                         QFile::encodeName(overlay).toStdString(), img::OutputFormat::Png, png)) {
        std::fprintf(stderr, "cannot write the photos\n");
        return 1;
    }
    std::printf("6000 x 4000 JPEG, view of %d px, picture for display at most %d px\n\n", viewSide,
                displaySide);

    PreviewWorker worker;
    print("chain of 5: photo chosen (load + chain)",
          waitForPicture(worker, [&] { worker.requestPhoto(photo, 1, chainRequest("50;50;50")); }));
    print("chain of 5: its last filter changed",
          waitForPicture(worker, [&] { worker.requestPhoto(photo, 1, chainRequest("60;50;50")); }));
    print("chain of 5: its first filter changed", waitForPicture(worker, [&] {
              PreviewRequest r = chainRequest("60;50;50");
              r.chain[0].value = "25";
              worker.requestPhoto(photo, 1, r);
          }));

    // A drag: a new value every 40 ms for two seconds (50 changes); the worker drops or stops
    // the older ones. Pictures are counted while the hand moves; "exact" is timed from the
    // last change.
    constexpr int changes = 50;
    constexpr int stepMs = 40;
    const auto drag = [&](const char* what,
                          const std::function<PreviewRequest(int step, bool last)>& requestAt) {
        int step = 0;
        int during = 0;
        QTimer timer;
        timer.setInterval(stepMs);
        auto counted = QObject::connect(&worker, &PreviewWorker::draftReady, [&] {
            if (step < changes)
                ++during;
        });
        auto countedExact = QObject::connect(&worker, &PreviewWorker::finished, [&] {
            if (step < changes)
                ++during;
        });
        Timing t = waitForPicture(worker, [&] {
            QObject::connect(&timer, &QTimer::timeout, [&] {
                const bool last = step + 1 == changes;
                worker.requestPhoto(photo, 1, requestAt(step, last));
                if (++step == changes)
                    timer.stop();
            });
            timer.start();
        });
        QObject::disconnect(counted);
        QObject::disconnect(countedExact);
        const double handMs = changes * stepMs;
        t.ms -= handMs;
        t.firstMs = -1;
        print(what, t);
        std::printf("  %d pictures during the %.0f s drag (%.1f a second)\n", during,
                    handMs / 1000, during / (handMs / 1000));
    };
    drag("chain of 5: 2 s drag of its last filter", [&](int step, bool last) {
        PreviewRequest r = chainRequest(QStringLiteral("%1;50;50").arg(step));
        r.standInOnly = !last;
        return r;
    });
    drag("Hue / Saturation: 2 s drag", [&](int step, bool last) {
        PreviewRequest r;
        r.filter = FilterItem{"Hue / Saturation", true, QStringLiteral("%1;50;50").arg(step)};
        r.standInOnly = !last;
        return sized(r);
    });
    drag("Add Border: 2 s drag", [&](int step, bool last) {
        PreviewRequest r;
        r.filter = FilterItem{"Add Border", true, QStringLiteral("%1;255").arg(step % 50 + 1)};
        r.standInOnly = !last;
        return sized(r);
    });

    std::printf("\nsingle filters (the editor's preview), setting changed:\n");
    struct Row {
        QString name;
        Timing t;
    };
    std::vector<Row> rows;
    for (const FilterInfo& info : filterCatalogue()) {
        PreviewRequest r;
        r.filter = FilterItem{info.displayName, true, middleValue(info, overlay)};
        r = sized(r);
        rows.push_back({info.displayName + " " + r.filter->value.section(';', 0, 2),
                        waitForPicture(worker, [&] { worker.requestPhoto(photo, 1, r); })});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.t.ms > b.t.ms; });
    double slowestStandIn = 0;
    for (const Row& row : rows)
        slowestStandIn = std::max(slowestStandIn, row.t.firstMs);
    const size_t shown = all ? rows.size() : std::min<size_t>(rows.size(), 8);
    for (size_t i = 0; i < shown; ++i)
        print(("  " + rows[i].name).toUtf8().constData(), rows[i].t);
    std::printf("slowest stand-in of a single filter: %.0f ms\n", slowestStandIn);
    return 0;
}
