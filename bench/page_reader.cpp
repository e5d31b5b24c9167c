// Paging through multi-page sources: pages per second when every page of a TIFF, GIF or PDF of
// 10, 100, 1,000 and 10,000 small pages is read through one PageReader (the batch's way), beside
// a sample of pages loaded by number, each opening the file again. The reader's rate should stay
// flat as the page count grows: for each kind the fastest rate is at most 1.5 times the slowest
// (exit 1 otherwise). The reader's rate is also given per second of the process's CPU time (all
// threads), which a machine busy with other work changes less than the wall-clock rate.
//
//   bench_page_reader [--quick] [--pages=N] [tiff|gif|pdf]
//   (--quick: up to 1,000 pages only; --pages=N: that one count only, e.g. under callgrind)

#include "PhotoLike.h"
#include "platform/imaging/GifDocument.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/PageReader.h"
#include "platform/imaging/PdfDocument.h"
#include "platform/imaging/TiffDocument.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <strings.h>
#include <time.h>
#include <vector>

namespace fs = std::filesystem;
using namespace vx::imaging;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSide = 16;    // pixels per page side
constexpr int kSampled = 20; // pages loaded by number, spread over the document

void check(const Status& s) {
    if (!s)
        throw std::runtime_error(s.error());
}

void writeTiff(const std::string& path, const Image& page, int pages) {
    auto doc = TiffDocument::create(path, TiffOptions{});
    check(doc.status());
    for (int i = 0; i < pages; ++i)
        check(doc->append(page));
    check(doc->finish());
}

void writeGif(const std::string& path, const Image& page, int pages) {
    GifDocument doc(page);
    for (int i = 1; i < pages; ++i)
        doc.addFrame(page);
    check(doc.write(path));
}

void writePdf(const std::string& path, const Image& page, int pages) {
    auto doc = PdfDocument::begin(path, PdfInfo{}, 75);
    check(doc.status());
    auto n = doc->addImage(page);
    check(n.status());
    for (int i = 0; i < pages; ++i) {
        check(doc->setPageSize(kSide, kSide));
        check(doc->startPage());
        check(doc->drawImage(n.value(), 0, 0, kSide, kSide));
        check(doc->endPage());
    }
    check(doc->finish());
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The process's CPU time so far (user and system, every thread).
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Rates {
    double wall = 0; // pages per second
    double cpu = 0;  // pages per CPU second
};

// Every page read through one reader (opening included).
Rates readerRate(const std::string& path, int pages) {
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    auto reader = PageReader::open(path);
    check(reader.status());
    if (reader->pageCount() != pages)
        throw std::runtime_error(path + ": " + std::to_string(reader->pageCount()) + " pages");
    for (int k = 1; k <= pages; ++k)
        check(reader->load(LoadOptions{.page = k}).status());
    return {pages / seconds(start), pages / std::max(1e-9, cpuSeconds() - cpuStart)};
}

// Pages per second loading a sample of pages by number, each call opening the file.
double byNumberRate(const std::string& path, int pages) {
    const int sampled = std::min(pages, kSampled);
    const auto start = Clock::now();
    for (int i = 0; i < sampled; ++i) {
        const int k = 1 + int(double(i) * (pages - 1) / std::max(1, sampled - 1));
        check(loadImage(path, LoadOptions{.page = k}).status());
    }
    return sampled / seconds(start);
}

} // namespace

int main(int argc, char* argv[]) {
    bool quick = false;
    int onlyPages = 0;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strncmp(argv[i], "--pages=", 8) == 0)
            onlyPages = std::atoi(argv[i] + 8);
        else
            only = argv[i];
    }
    std::string pattern = (fs::temp_directory_path() / "vellumix-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path dir = pattern;
    int rc = 0;
    try {
        const Image page = photoLike(kSide, kSide);
        struct Kind {
            const char* name;
            const char* ext;
            void (*write)(const std::string&, const Image&, int);
            // GIF decoders refuse more than a few thousand frames; PDF pages loaded by number
            // each parse the whole document again, so 10,000 pages would take an hour.
            int maxPages;
        };
        const Kind kinds[] = {{"TIFF", "tif", writeTiff, 10000},
                              {"GIF", "gif", writeGif, 1000},
                              {"PDF", "pdf", writePdf, 1000}};
        std::printf("%-5s %7s %16s %20s %18s\n", "kind", "pages", "reader pages/s",
                    "reader pages/CPU s", "by number pages/s");
        bool flat = true;
        for (const Kind& kind : kinds) {
            if (!only.empty() && strcasecmp(only.c_str(), kind.name) != 0)
                continue;
            double fastest = 0, slowest = 0, fastestCpu = 0, slowestCpu = 0;
            for (int pages : {10, 100, 1000, 10000}) {
                if (pages > kind.maxPages || (quick && pages > 1000) ||
                    (onlyPages > 0 && pages != onlyPages))
                    continue;
                const std::string path = (dir / (std::to_string(pages) + "." + kind.ext)).string();
                kind.write(path, page, pages);
                // The best of three rounds (one for 10,000 pages): the first read of a kind
                // also starts the libraries, which is not the reader's cost.
                double reader = 0, readerCpu = 0;
                for (int round = 0; round < (pages <= 1000 ? 3 : 1); ++round) {
                    const Rates rates = readerRate(path, pages);
                    reader = std::max(reader, rates.wall);
                    readerCpu = std::max(readerCpu, rates.cpu);
                }
                // Under callgrind (--pages), only the reader is of interest.
                const double byNumber = onlyPages > 0 ? 0 : byNumberRate(path, pages);
                std::printf("%-5s %7d %16.0f %20.0f %18.1f\n", kind.name, pages, reader, readerCpu,
                            byNumber);
                std::fflush(stdout);
                fs::remove(path);
                fastest = std::max(fastest, reader);
                slowest = slowest == 0 ? reader : std::min(slowest, reader);
                fastestCpu = std::max(fastestCpu, readerCpu);
                slowestCpu = slowestCpu == 0 ? readerCpu : std::min(slowestCpu, readerCpu);
            }
            if (slowest == 0)
                continue;
            std::printf("%-5s fastest / slowest reader rate: %.2f (per CPU second: %.2f)\n",
                        kind.name, fastest / slowest, fastestCpu / slowestCpu);
            flat = flat && fastest <= 1.5 * slowest;
        }
        if (!flat)
            rc = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
