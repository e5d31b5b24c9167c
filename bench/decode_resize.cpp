// The batch's hot path for a camera JPEG: decode a 6000 x 4000 photo, resize it to
// 1600 x 1200 (bicubic), write a JPEG at quality 75.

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

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photo-like picture written as a quality-90 JPEG through our own writer.
class Fixture {
public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "vellumix-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        const Image photo = photoLike(kWidth, kHeight);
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
    static const Fixture f;
    return f;
}

void decodeResizeWrite(benchmark::State& state, bool sequential) {
    const Fixture& f = fixture();
    EncodeOptions options;
    options.jpegQuality = 75;
    for (auto _ : state) {
        auto image = loadImage(f.jpeg(), LoadOptions{.sequential = sequential});
        if (!image) {
            state.SkipWithError(image.error().c_str());
            break;
        }
        auto small = resize(image.value(), 1600, 1200);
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

} // namespace

BENCHMARK(BM_DecodeResizeWrite_Sequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeResizeWrite_FullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
