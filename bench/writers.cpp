// Encoding cost of each output format for a decoded 3000 x 2000 photo (12 megapixels),
// default options, written atomically to a temporary folder.

#include "platform/imaging/Writers.h"
#include "PhotoLike.h"
#include "platform/imaging/Loader.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace vx::imaging;

namespace {

// All formats encode the same 3000 x 2000 picture, so the byte counts and times can be compared
// across formats.
constexpr int kWidth = 3000;
constexpr int kHeight = 2000;

// The benchmark argument is used both as the OutputFormat value and as the index here, so each
// name must sit at the position of its format's enum value.
const char* const kNames[kOutputFormatCount] = {"bmp", "gif", "jp2", "j2c",  "jpg", "pdf", "png",
                                                "tga", "tif", "ico", "wbmp", "exr", "pnm", "xpm"};

class Fixture {
public:
    // mkdtemp replaces the XXXXXX in the string itself, which is why pattern must be a writable
    // copy. If it fails, the constructor throws and no benchmark runs without a folder.
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "vellumix-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        photo_ = photoLike(kWidth, kHeight); // in memory: the benchmark measures encoding only
        photo_.setResolution(110, 110);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const Image& photo() const { return photo_; }
    // Each round of a format overwrites the same out.<ext>, so the folder holds at most one file
    // per format.
    std::string output(const char* ext) const { return (dir_ / "out.").string() + ext; }

private:
    fs::path dir_;
    Image photo_;
};

// This is a function-local static: it is built on the first call, shared by every format's run,
// and destroyed at exit, which removes the folder.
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
    // The counter is the size of the file left by the last write.
    state.counters["bytes"] = static_cast<double>(fs::file_size(out, ec));
}

} // namespace

// ICO shrinks the photo to fit 256 x 256 before encoding.
BENCHMARK(BM_Write)
    ->DenseRange(0, kOutputFormatCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
