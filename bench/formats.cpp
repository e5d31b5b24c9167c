// Each output format against ImageMagick's convert and GraphicsMagick's gm convert, and the web
// formats against their reference encoders (cwebp, avifenc, cjxl, heif-enc), in the same run:
// one 3000 x 2000 photo (stored as a PPM, and as a PNG for the encoders that read no PPM),
// converted by one process per program and format. Prints the median wall and CPU time (user +
// system) of the runs, the file size and the fidelity (PSNR of the decoded output against the
// source, 8-bit RGB; "exact" when lossless).
//
//   bench_formats [--runs N] [--size WxH] [--convert PROGRAM] [--gm PROGRAM] [--only EXT,EXT]
//                 [WORK-FOLDER]
//
// Our side runs as this program again (--encode FORMAT SOURCE OUTPUT): load, encode, exit, as a
// peer does. Options that change the result are matched: JPEG quality 75, JPEG 2000 at 1/16 of
// the raw size, TIFF with LZW; the web formats at our default qualities (WebP 80, AVIF 60 at
// speed 5, JPEG XL 90 at effort 7, HEIC 50 at speed 5), each peer at the same quality number
// (avifenc, which takes a quantizer, at the one libheif derives from 60), at the encoder settings
// ours come to (libwebp's method 4 and plain colour conversion; libaom's speed 6, which is also
// libheif's and so ImageMagick's default) and every core.

#include "ChildRun.h"
#include "PhotoLike.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Pixels.h"
#include "platform/imaging/Writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vx::imaging;

namespace {

int width = 3000;
int height = 2000;

// A reference encoder's command line; "%in" and "%out" stand for the source and the output.
struct Peer {
    const char* name;
    std::vector<std::string> argv;
};

struct Row {
    const char* ext;
    OutputFormat format;
    std::vector<std::string> magickOptions; // the same for both peers unless gmOptions is set
    std::vector<std::string> gmOptions;
    bool gmWrites = true;     // false: GraphicsMagick here has no encoder for the format
    bool magickWrites = true; // false: ImageMagick here has no encoder for the format
    bool pngSource = false;   // every program reads the PNG (the reference encoders read no PPM)
    std::vector<Peer> peers = {};
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"png", OutputFormat::Png, {}, {}},
        {"gif", OutputFormat::Gif, {}, {}},
        {"jp2", OutputFormat::Jp2, {"-define", "jp2:rate=16"}, {}, false},
        {"exr", OutputFormat::Exr, {"-compress", "Piz"}, {}, false},
        {"tif", OutputFormat::Tiff, {"-compress", "LZW"}, {}},
        {"jpg", OutputFormat::Jpeg, {"-quality", "75"}, {}},
        {"bmp", OutputFormat::Bmp, {"-type", "TrueColor"}, {}},
        {"tga", OutputFormat::Tga, {}, {}},
        {"pnm", OutputFormat::Pnm, {}, {}},
        {"webp",
         OutputFormat::WebP,
         {"-quality", "80"},
         {},
         false,
         true,
         true,
         {{"cwebp", {"cwebp", "-quiet", "-mt", "-q", "80", "%in", "-o", "%out"}}}},
        {"avif",
         OutputFormat::Avif,
         {"-quality", "60"},
         {},
         false,
         true,
         true,
         {{"avifenc",
           {"avifenc", "-j", "all", "-s", "6", "--min", "25", "--max", "25", "%in", "%out"}},
          {"heif-enc", {"heif-enc", "-A", "-q", "60", "-p", "speed=6", "%in", "-o", "%out"}}}},
        {"jxl",
         OutputFormat::Jxl,
         {},
         {},
         false,
         false,
         true,
         {{"cjxl", {"cjxl", "--quiet", "-q", "90", "-e", "7", "%in", "%out"}}}},
        {"heic",
         OutputFormat::Heic,
         {"-quality", "50"},
         {},
         false,
         true,
         true,
         {{"heif-enc", {"heif-enc", "-q", "50", "%in", "-o", "%out"}}}},
    };
    return table;
}

EncodeOptions optionsFor(OutputFormat) {
    EncodeOptions o; // the defaults: JPEG 75, JPEG 2000 rate 16, TIFF LZW, EXR PIZ
    return o;
}

ChildRun run(const std::vector<std::string>& argv) {
    return runChild(argv, nullptr, true);
}

// PSNR of 8-bit RGB; negative when the output cannot be read or has another size.
double psnr(const Rgba8& source, const std::string& path) {
    auto image = loadImage(path);
    if (!image)
        return -1;
    auto pixels = toRgba8(image.value());
    if (!pixels || pixels->width != source.width || pixels->height != source.height)
        return -1;
    double sum = 0;
    const size_t n = source.bytes.size();
    for (size_t i = 0; i < n; ++i) {
        if (i % 4 == 3)
            continue;
        const double d = double(source.bytes[i]) - double(pixels->bytes[i]);
        sum += d * d;
    }
    const double mse = sum / (double(n) / 4 * 3);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Measured {
    bool ok = true;
    double seconds = 0;
    double cpu = 0;
    double megabytes = 0;
    double psnr = -1;
};

Measured measure(const std::vector<std::string>& argv, const std::string& out, int runs,
                 const Rgba8& source) {
    Measured r;
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        std::error_code ec;
        fs::remove(out, ec);
        const ChildRun one = run(argv);
        r.ok = r.ok && one.ok;
        times.push_back(one.seconds);
        cpu.push_back(one.cpu);
    }
    r.seconds = median(times);
    r.cpu = median(cpu);
    std::error_code ec;
    const auto bytes = fs::file_size(out, ec);
    r.ok = r.ok && !ec;
    if (!r.ok)
        return r;
    r.megabytes = double(bytes) / 1e6;
    r.psnr = psnr(source, out);
    return r;
}

void print(const char* ext, const char* program, const Measured& r, double ours) {
    if (!r.ok) {
        std::printf("%-5s %-16s %8s\n", ext, program, "failed");
        return;
    }
    char fidelity[32];
    if (r.psnr < 0)
        std::snprintf(fidelity, sizeof fidelity, "unread");
    else if (std::isinf(r.psnr))
        std::snprintf(fidelity, sizeof fidelity, "exact");
    else
        std::snprintf(fidelity, sizeof fidelity, "%.2f dB", r.psnr);
    std::printf("%-5s %-16s %8.3f %8.3f %9.3f %10s %8.2fx\n", ext, program, r.seconds, r.cpu,
                r.megabytes, fidelity, r.seconds / ours);
}

int encode(const std::string& ext, const std::string& source, const std::string& out) {
    for (const Row& row : rows()) {
        if (ext != row.ext)
            continue;
        auto image = loadImage(source);
        if (!image)
            return 2;
        return writeImage(image.value(), out, row.format, optionsFor(row.format)) ? 0 : 1;
    }
    return 3;
}

} // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "--encode")
        return encode(args[1], args[2], args[3]);

    int runs = 5;
    std::string convert = "convert";
    std::string gm = "gm";
    std::string only;
    fs::path work;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::max(1, std::atoi(args[++i].c_str()));
        else if (args[i] == "--convert" && i + 1 < args.size())
            convert = args[++i];
        else if (args[i] == "--gm" && i + 1 < args.size())
            gm = args[++i];
        else if (args[i] == "--only" && i + 1 < args.size())
            only = "," + args[++i] + ",";
        else if (args[i] == "--size" && i + 1 < args.size())
            std::sscanf(args[++i].c_str(), "%dx%d", &width, &height);
        else
            work = args[i];
    }
    bool temporary = false;
    if (work.empty()) {
        std::string pattern = (fs::temp_directory_path() / "vellumix-formats-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return 1;
        work = pattern;
        temporary = true;
    }
    fs::create_directories(work);
    const std::string source = (work / "source.ppm").string();
    const std::string pngSource = (work / "source.png").string();
    if (!fs::exists(source) || !fs::exists(pngSource)) {
        const Image photo = photoLike(width, height);
        if (!writeImage(photo, source, OutputFormat::Pnm) ||
            !writeImage(photo, pngSource, OutputFormat::Png))
            return 1;
    }
    auto loaded = loadImage(source);
    auto pixels =
        loaded ? toRgba8(loaded.value()) : vx::imaging::Result<Rgba8>(Status::failure("no source"));
    if (!pixels) {
        std::fprintf(stderr, "cannot read %s\n", source.c_str());
        return 1;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    std::printf("%d x %d photo, median of %d runs; one process per conversion\n", width, height,
                runs);
    std::printf("%-5s %-16s %8s %8s %9s %10s %9s\n", "fmt", "program", "wall (s)", "cpu (s)",
                "size (MB)", "fidelity", "vs ours");
    for (const Row& row : rows()) {
        if (!only.empty() && only.find("," + std::string(row.ext) + ",") == std::string::npos)
            continue;
        const std::string out = (work / "out.").string() + row.ext;
        const std::string in = row.pngSource ? pngSource : source;
        const Measured ours =
            measure({self, "--encode", row.ext, in, out}, out, runs, pixels.value());
        print(row.ext, "vellumix", ours, ours.seconds);

        if (row.magickWrites) {
            std::vector<std::string> im = {convert, in};
            im.insert(im.end(), row.magickOptions.begin(), row.magickOptions.end());
            im.push_back(out);
            print(row.ext, "ImageMagick", measure(im, out, runs, pixels.value()), ours.seconds);
        }
        for (const Peer& peer : row.peers) {
            std::vector<std::string> argv;
            for (const std::string& a : peer.argv)
                argv.push_back(a == "%in" ? in : a == "%out" ? out : a);
            print(row.ext, peer.name, measure(argv, out, runs, pixels.value()), ours.seconds);
        }

        if (row.gmWrites) {
            const auto& options = row.gmOptions.empty() ? row.magickOptions : row.gmOptions;
            std::vector<std::string> g = {gm, "convert", source};
            g.insert(g.end(), options.begin(), options.end());
            g.push_back(out);
            print(row.ext, "GraphicsMagick", measure(g, out, runs, pixels.value()), ours.seconds);
        }
        std::fflush(stdout);
    }
    if (temporary)
        fs::remove_all(work);
    return 0;
}
