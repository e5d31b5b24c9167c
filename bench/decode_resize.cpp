// The batch's hot path for a camera JPEG: decode a 6000 x 4000 photo, resize it to
// 1600 x 1200 (bicubic), write a JPEG at quality 75. And for a small photo (640 x 480 to
// 320 x 240): its header read, and its load and write with and without the half-size decode
// (bench_decode_resize --benchmark_filter=Small).

#include "PhotoLike.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Resize.h"
#include "platform/imaging/Writers.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace vx::imaging;

namespace {

// A photo-like picture written as a quality-90 JPEG through our own writer.
class Fixture {
public:
    Fixture(int width, int height) {
        std::string pattern = (fs::temp_directory_path() / "vellumix-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        const Image photo = photoLike(width, height);
        EncodeOptions options;
        options.jpegQuality = 90;
        jpeg_ = (dir_ / "photo.jpg").string();
        if (Status s = writeImage(photo, jpeg_, OutputFormat::Jpeg, options); !s)
            throw std::runtime_error(s.error());
        output_ = (dir_ / "out.jpg").string();
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& jpeg() const { return jpeg_; }
    const std::string& output() const { return output_; }

private:
    fs::path dir_;
    std::string jpeg_;
    std::string output_;
};

const Fixture& fixture() {
    static const Fixture f(6000, 4000);
    return f;
}

// The small-photo job's photo: 640 x 480 (quality 90) fitted into 320 x 240 at quality 75.
const Fixture& smallFixture() {
    static const Fixture f(640, 480);
    return f;
}

// Loads the fixture's photo as `load` says, resizes it to width x height and writes it as a
// quality-75 JPEG, as the batch does.
void decodeResizeWrite(benchmark::State& state, const Fixture& f, const LoadOptions& load,
                       int width, int height) {
    EncodeOptions options;
    options.jpegQuality = 75;
    for (auto _ : state) {
        auto image = loadImage(f.jpeg(), load);
        if (!image) {
            state.SkipWithError(image.error().c_str());
            break;
        }
        auto small = resize(image.value(), width, height);
        if (!small) {
            state.SkipWithError(small.error().c_str());
            break;
        }
        if (Status s = writeImage(small.value(), f.output(), OutputFormat::Jpeg, options); !s) {
            state.SkipWithError(s.error().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void decodeResizeWrite(benchmark::State& state, bool sequential) {
    decodeResizeWrite(state, fixture(), LoadOptions{.sequential = sequential}, 1600, 1200);
}

void BM_DecodeResizeWrite_Sequential(benchmark::State& state) {
    decodeResizeWrite(state, true);
}
void BM_DecodeResizeWrite_FullDecode(benchmark::State& state) {
    decodeResizeWrite(state, false);
}

void BM_DecodeOnly(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        auto image = loadImage(f.jpeg());
        if (!image) {
            state.SkipWithError(image.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(image->width());
    }
}

// What the batch's scheduler reads of every photo before it starts it.
void BM_Small_Header(benchmark::State& state) {
    const Fixture& f = smallFixture();
    for (auto _ : state) {
        auto header = readHeader(f.jpeg());
        if (!header) {
            state.SkipWithError(header.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(header->width);
    }
}

// The batch's way for one small photo: decoded on demand, at half size when that is the size
// asked for (reduced), or whole and resized.
void smallLoadWrite(benchmark::State& state, bool reduced) {
    LoadOptions load{.sequential = true};
    if (reduced)
        load.resizedTo = [](int, int) { return ReducedSize{320, 240}; };
    decodeResizeWrite(state, smallFixture(), load, 320, 240);
}
void BM_Small_HalfDecodeWrite(benchmark::State& state) {
    smallLoadWrite(state, true);
}
void BM_Small_WholeDecodeResizeWrite(benchmark::State& state) {
    smallLoadWrite(state, false);
}

} // namespace

BENCHMARK(BM_DecodeResizeWrite_Sequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeResizeWrite_FullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
// Per photo of the small-photo job, in the CPU time of all threads (a batch runs one photo per
// core, so that is what a photo costs; wall time on a loaded machine says little).
BENCHMARK(BM_Small_Header)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Small_HalfDecodeWrite)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Small_WholeDecodeResizeWrite)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
