// Streamed load-resize-write in a loop, as the batch engine runs it for plain photos: a JPEG of
// 6000 x 4000 read on demand, cleared of its metadata, resized to 1600 x 1067 and written as
// JPEG at quality 75, on one or two threads at once. Counts the writes that fail, e.g. with
// libvips' "out of order read" when the pipeline asks the decoder for lines it has passed.
//
//   bench_seq_stream [--iterations N] [--threads 1|2] [WORK-FOLDER]
//
// Such failures need a thread held up at the wrong moment: run it with every core busy
// (e.g. a few shell busy loops) and with VIPS_CONCURRENCY=4 to widen the window.

#include "platform/imaging/Conversion.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Resize.h"
#include "platform/imaging/Writers.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace vx::imaging;

namespace {

Status streamOnce(const std::string& source, const std::string& output) {
    LoadOptions load;
    load.sequential = true;
    auto image = loadImage(source, load);
    if (!image)
        return image.status();
    Image plain = clearMetadata(image.value());
    auto resized = resize(plain, 1600, 1067);
    if (!resized)
        return resized.status();
    Image out = std::move(resized).value();
    out.setResolution(72, 72);
    EncodeOptions o;
    o.jpegQuality = 75;
    return writeImage(out, output, OutputFormat::Jpeg, o);
}

} // namespace

int main(int argc, char* argv[]) {
    int iterations = 200;
    int threads = 2;
    std::string work;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--iterations" && i + 1 < argc)
            iterations = std::atoi(argv[++i]);
        else if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else
            work = a;
    }
    if (work.empty())
        work = (fs::temp_directory_path() / "vellumix-seq-stream").string();
    fs::create_directories(work);
    const std::string source = (fs::path(work) / "photo.jpg").string();
    if (!fs::exists(source)) {
        Image photo = makeSamplePhoto(6000, 4000);
        noise(photo);
        blur(photo);
        EncodeOptions o;
        o.jpegQuality = 90;
        if (Status s = writeImage(photo, source, OutputFormat::Jpeg, o); !s) {
            std::fprintf(stderr, "cannot write %s: %s\n", source.c_str(), s.error().c_str());
            return 1;
        }
    }

    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::mutex printing;
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&](int id) {
        const std::string output =
            (fs::path(work) / ("out" + std::to_string(id) + ".jpg")).string();
        for (int i = next++; i < iterations; i = next++) {
            const Status s = streamOnce(source, output);
            if (!s) {
                ++failures;
                std::lock_guard lock(printing);
                std::printf("iteration %d failed: %s\n", i, s.error().c_str());
                std::fflush(stdout);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker, t);
    worker(0);
    for (std::thread& t : pool)
        t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d streamed writes on %d thread(s) in %.1f s: %d failed\n", iterations, threads,
                seconds, failures.load());
    return failures.load() == 0 ? 0 : 1;
}
