// Encoding cost of each output format for a decoded 3000 x 2000 photo (12 megapixels),
// default options, written atomically to a temporary folder.

#include "platform/imaging/Writers.h"
#include "platform/imaging/Loader.h"

#include <benchmark/benchmark.h>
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

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;

const char* const kNames[kOutputFormatCount] = {"bmp", "gif", "jp2", "j2c",  "jpg", "pdf", "png",
                                                "tga", "tif", "ico", "wbmp", "exr", "pnm", "xpm"};

class Fixture {
public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "vellumix-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        const std::string ppm = (dir_ / "photo.ppm").string();
        writePpm(ppm);
        auto image = loadImage(ppm); // fully decoded: the benchmark measures encoding only
        if (!image)
            throw std::runtime_error(image.error());
        photo_ = image.value();
        photo_.setResolution(110, 110);
        fs::remove(ppm);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const Image& photo() const { return photo_; }
    std::string output(const char* ext) const { return (dir_ / "out.").string() + ext; }

private:
    static void writePpm(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            throw std::runtime_error("cannot write " + path);
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0.0f, 5.0f);
        std::vector<unsigned char> row(kWidth * 3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float base[3] = {40.0f + 180.0f * x / kWidth, 60.0f + 150.0f * y / kHeight,
                                       200.0f - 120.0f * y / kHeight};
                for (int c = 0; c < 3; ++c) {
                    const float v = base[c] + noise(random);
                    row[x * 3 + c] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fclose(f);
    }

    fs::path dir_;
    Image photo_;
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void BM_Write(benchmark::State& state) {
    const Fixture& f = fixture();
    const auto format = static_cast<OutputFormat>(state.range(0));
    const std::string out = f.output(kNames[state.range(0)]);
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        if (Status s = writeImage(f.photo(), out, format); !s) {
            state.SkipWithError(s.error().c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(fs::file_size(out, ec));
}

} // namespace

// ICO holds at most 256 x 256 pixels and refuses a photo; it is left out.
BENCHMARK(BM_Write)
    ->DenseRange(0, 8)
    ->DenseRange(10, 13)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
