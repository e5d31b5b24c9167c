// The batch's hot path for a camera JPEG: decode a 6000 x 4000 photo, resize it to
// 1600 x 1200 (bicubic), write a JPEG at quality 75.

#include "platform/imaging/Loader.h"
#include "platform/imaging/Resize.h"
#include "platform/imaging/Writers.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vx::imaging;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photo-like picture (smooth gradients, shapes, sensor-like noise) written as PPM, then
// re-encoded as a quality-90 JPEG through our own loader and writer.
class Fixture {
public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "vellumix-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        const std::string ppm = (dir_ / "photo.ppm").string();
        writePpm(ppm);
        auto image = loadImage(ppm);
        if (!image)
            throw std::runtime_error(image.error());
        EncodeOptions options;
        options.jpegQuality = 90;
        jpeg_ = (dir_ / "photo.jpg").string();
        if (Status s = writeImage(image.value(), jpeg_, OutputFormat::Jpeg, options); !s)
            throw std::runtime_error(s.error());
        fs::remove(ppm);
        output_ = (dir_ / "out.jpg").string();
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& jpeg() const { return jpeg_; }
    const std::string& output() const { return output_; }

private:
    static void writePpm(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            throw std::runtime_error("cannot write " + path);
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        std::mt19937 random(42);
        std::normal_distribution<float> noise(0.0f, 6.0f);
        std::vector<unsigned char> row(kWidth * 3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float sky = 255.0f * y / kHeight;
                const float dx = x - kWidth * 0.6f, dy = y - kHeight * 0.4f;
                const bool sun = dx * dx + dy * dy < 600.0f * 600.0f;
                const float r = sun ? 250 : 60 + 0.5f * sky + 40.0f * (x % 997) / 997;
                const float g = sun ? 220 : 90 + 0.3f * sky;
                const float b = sun ? 120 : 200 - 0.4f * sky + 30.0f * (y % 613) / 613;
                const float n = noise(random);
                auto clamp = [](float v) {
                    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
                };
                row[x * 3 + 0] = clamp(r + n);
                row[x * 3 + 1] = clamp(g + n);
                row[x * 3 + 2] = clamp(b + n);
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fclose(f);
    }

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
