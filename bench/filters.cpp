// Every filter of the catalogue on a 6000 x 4000 RGB photo: once at a middle setting and, for
// filters with a strength, once at the strongest (pass-count filters at 10 passes). Each
// figure is the filter applied through the chain's own rules plus computing every pixel.
// "Time" is wall-clock; "CPU" is the whole process's CPU time over all threads (libvips works
// on every core), which is the steadier figure on a busy machine.
//
//   bench_filters [--benchmark_filter=REGEX]

#include "core/filters/FilterCatalogue.h"
#include "core/filters/FilterChain.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Writers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace vx;
namespace img = vx::imaging;

namespace {

const img::Image& photo() {
    static const img::Image picture = img::makeSamplePhoto(6000, 4000);
    return picture;
}

QString overlayPath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("overlay.png");
        img::EncodeOptions png;
        png.pngDepth = img::PixelDepth::Argb32;
        img::writeImage(img::makeSamplePhoto(1600, 800, 4), QFile::encodeName(p).toStdString(),
                        img::OutputFormat::Png, png);
        return p;
    }();
    return path;
}

struct Setting {
    QString middle;
    QString strongest; // empty: the filter has no strength
};

Setting settingFor(const FilterInfo& info) {
    switch (info.layout) {
    case ValueLayout::Passes:
        return {"5", "10"};
    case ValueLayout::Level:
        return info.fields.first().minimum < 0 ? Setting{"50", "100"} : Setting{"50", "100"};
    case ValueLayout::Angle:
        return {"30", "-45"};
    case ValueLayout::Mode:
        return {"2", "3"};
    case ValueLayout::NoSettings:
        return {"0", ""};
    case ValueLayout::ColorBalance:
        return {"60;-30;20", "255;255;-255"};
    case ValueLayout::HueSaturation:
        return {"50;50;50", "100;100;100"};
    case ValueLayout::Wave:
        return {"50;50", "100;100"};
    case ValueLayout::Flip:
        return {"1;0", "1;1"};
    case ValueLayout::Border:
        return {"25;255", "50;16777215"};
    case ValueLayout::Crop:
        return {"1000;1000;3000;2000", ""};
    case ValueLayout::TextStamp:
        return {"Vellumix Pro;DejaVu Sans;48;True;False;255;1;CenterCenter;0;14",
                "Vellumix Pro;DejaVu Sans;96;True;True;255;1;CenterCenter;0;16"};
    case ValueLayout::DateStamp:
        return {"2;0;DejaVu Sans;48;False;False;0;1;RightBottom;0;14",
                "2;0;DejaVu Sans;96;True;True;0;1;RightBottom;0;16"};
    case ValueLayout::WatermarkImage:
        return {overlayPath() + ";50;CenterCenter", overlayPath() + ";100;CenterCenter"};
    }
    return {"0", ""};
}

void applyAndCompute(benchmark::State& state, const QString& name, const QString& value) {
    for (auto _ : state) {
        img::Image image = photo();
        ApplyFilter(image, FilterItem{name, true, value});
        auto computed = img::materialize(image);
        if (!computed) {
            state.SkipWithError(computed.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(computed->width());
    }
}

} // namespace

int main(int argc, char** argv) {
    photo(); // generate the photo before timing
    for (const FilterInfo& info : filterCatalogue()) {
        const Setting setting = settingFor(info);
        const std::string base = info.displayName.toStdString();
        benchmark::RegisterBenchmark(
            (base + " / " + setting.middle.section(';', 0, 3).toStdString()).c_str(),
            applyAndCompute, info.displayName, setting.middle)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Iterations(2);
        if (!setting.strongest.isEmpty())
            benchmark::RegisterBenchmark(
                (base + " / strongest " + setting.strongest.section(';', 0, 3).toStdString())
                    .c_str(),
                applyAndCompute, info.displayName, setting.strongest)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime()
                ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
