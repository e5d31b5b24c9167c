// The previews' response on a 6000 x 4000 photo: time from a settings change to the picture on
// the preview worker, for a 5-filter chain and for every single filter (the slowest listed),
// the first picture after loading, a slider drag (many changes in a row: only the last one's
// picture arrives, and when), and the longest the event loop waits meanwhile (what a user
// feels as a frozen window). "exact" is the full-size result scaled for display; "first" is
// the stand-in computed on a reduced copy, sent first where it looks the same (colour
// adjustments and other pixel-by-pixel filters).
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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vx;
using namespace vx::preview;
namespace img = vx::imaging;

namespace {

constexpr int displaySide = 2048; // what the chain preview hands to its viewer

// Runs the event loop until the worker delivers, ticking a 5 ms timer to find the longest
// stretch in which the loop could not run.
struct Timing {
    double firstMs = -1; // the stand-in, when the request has one
    double ms = 0;       // the exact picture
    double longestStallMs = 0;
    int deliveries = 0;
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
    });
    auto done =
        QObject::connect(&worker, &PreviewWorker::finished, [&](quint64, const PreviewResult& r) {
            t.ms = clock.nsecsElapsed() / 1e6;
            t.ok = r.ok;
            ++t.deliveries;
            loop.quit();
        });
    clock.start();
    sinceTick.start();
    tick.start();
    start();
    loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(draft);
    return t;
}

PreviewRequest chainRequest(const QString& lastValue) {
    PreviewRequest r;
    r.maxSide = displaySide;
    r.chain = {
        {"Brightness", true, "20"},
        {"Blur", true, "3"},
        {"Watermark Text", true,
         "Vellumix Pro;DejaVu Sans;96;True;False;16777215;1;CenterBottom;0;16"},
        {"Add Border", true, "40;0"},
        {"Hue / Saturation", true, lastValue},
    };
    return r;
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
    std::printf("%-52s first %s  exact %6.0f ms  (event loop stalled <= %3.0f ms)%s\n", what, first,
                t.ms, t.longestStallMs, t.ok ? "" : "  FAILED");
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
    std::printf("6000 x 4000 JPEG, picture for display at most %d px, full-size filtering\n\n",
                displaySide);

    PreviewWorker worker;
    print("chain of 5: photo chosen (load + chain)",
          waitForPicture(worker, [&] { worker.requestPhoto(photo, 1, chainRequest("50;50;50")); }));
    print("chain of 5: a setting of its last filter changed",
          waitForPicture(worker, [&] { worker.requestPhoto(photo, 1, chainRequest("60;50;50")); }));

    // A drag: a new value every 40 ms for 10 steps; the worker drops or stops the older ones.
    // Timed from the last change, which comes 360 ms in.
    const auto drag = [&](const std::function<PreviewRequest(int step)>& requestAt) {
        int step = 0;
        QTimer timer;
        timer.setInterval(40);
        Timing t = waitForPicture(worker, [&] {
            QObject::connect(&timer, &QTimer::timeout, [&] {
                worker.requestPhoto(photo, 1, requestAt(step));
                if (++step == 10)
                    timer.stop();
            });
            timer.start();
        });
        t.ms -= 360;
        if (t.firstMs >= 0)
            t.firstMs -= 360;
        return t;
    };
    {
        const Timing t =
            drag([&](int step) { return chainRequest(QStringLiteral("%1;50;50").arg(70 + step)); });
        print("chain of 5: drag of 10 changes, last change to its picture", t);
        std::printf("%-58s %8d\n", "  pictures delivered during the drag", t.deliveries);
    }
    // The same drag on a colour slider of the editor: a stand-in arrives first.
    print("Hue / Saturation: drag of 10, from last change", drag([&](int step) {
              PreviewRequest r;
              r.maxSide = displaySide;
              r.filter =
                  FilterItem{"Hue / Saturation", true, QStringLiteral("%1;50;50").arg(40 + step)};
              return r;
          }));

    std::printf("\nsingle filters (the editor's preview), setting changed:\n");
    struct Row {
        QString name;
        Timing t;
    };
    std::vector<Row> rows;
    for (const FilterInfo& info : filterCatalogue()) {
        PreviewRequest r;
        r.maxSide = displaySide;
        r.filter = FilterItem{info.displayName, true, middleValue(info, overlay)};
        rows.push_back({info.displayName + " " + r.filter->value.section(';', 0, 2),
                        waitForPicture(worker, [&] { worker.requestPhoto(photo, 1, r); })});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.t.ms > b.t.ms; });
    const size_t shown = all ? rows.size() : std::min<size_t>(rows.size(), 8);
    for (size_t i = 0; i < shown; ++i)
        print(("  " + rows[i].name).toUtf8().constData(), rows[i].t);
    return 0;
}
