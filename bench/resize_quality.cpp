// How close a JPEG decoded at a reduced scale and then resized comes to a high-quality resize of
// the whole decode, and what each way costs. For each size case: a photo-like JPEG (quality 90)
// is decoded at 1/1, 1/2, 1/4 and 1/8 wherever that still covers the target size, resized to the
// target with the batch's bicubic resample (and, for comparison, bilinear and Lanczos 3), and
// compared with the reference: the whole decode resized with Lanczos 3 in floating point. Prints
// PSNR (dB) and SSIM of each way against the reference and the CPU time of decoding and
// resizing (one libvips thread, best of several rounds), and marks the scale the loader picks.
// Each size is drawn twice: the benchmarks' photo-like picture (softened grain) and a sharp one
// (the same scene with its grain unsoftened), where a reduced decode's aliasing shows most.
// JPEG files named on the command line are measured as well, each fitted into half its size.
//
//   bench_resize_quality [--rounds N] [--up-to WIDTH] [PHOTO.jpg ...]

#include "platform/imaging/Effects.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>
#include <vips/vips8>

namespace fs = std::filesystem;
using vips::VImage;

namespace {

struct Case {
    int width, height;       // the photo
    int fitWidth, fitHeight; // the box it is fitted into, keeping its proportions
    std::string file = {};   // a photo of the user's instead of a drawn one
};

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

VImage decode(const std::string& path, int shrink) {
    return VImage::jpegload(path.c_str(), VImage::option()->set("shrink", shrink));
}

// gap: libvips first shrinks by a whole factor with a box average as far as that leaves the
// kernel at least this much to reduce (2, its default; 1: as far as whole factors go).
VImage resampled(const VImage& in, int width, int height, VipsKernel kernel, double gap = 2.0) {
    VImage out =
        in.resize(double(width) / in.width(), VImage::option()
                                                  ->set("vscale", double(height) / in.height())
                                                  ->set("kernel", kernel)
                                                  ->set("gap", gap));
    if (out.width() != width || out.height() != height)
        out = out.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return out;
}

double psnr(const VImage& a, const VImage& b) {
    const VImage d = a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT);
    const double mse = (d * d).avg();
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Mean SSIM over the bands, with the usual 11-tap Gaussian window (sigma 1.5).
double ssim(const VImage& a, const VImage& b) {
    const VImage x = a.cast(VIPS_FORMAT_FLOAT);
    const VImage y = b.cast(VIPS_FORMAT_FLOAT);
    const auto blur = [](const VImage& v) {
        return v.gaussblur(1.5, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    };
    const VImage mx = blur(x), my = blur(y);
    const VImage sxx = blur(x * x) - mx * mx;
    const VImage syy = blur(y * y) - my * my;
    const VImage sxy = blur(x * y) - mx * my;
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    const VImage map =
        ((2 * mx * my + c1) * (2 * sxy + c2)) / ((mx * mx + my * my + c1) * (sxx + syy + c2));
    return map.avg();
}

// The fitted size, as the batch rounds it.
void fitted(const Case& c, int* width, int* height) {
    const double scale = std::min(double(c.fitWidth) / c.width, double(c.fitHeight) / c.height);
    *width = std::max(1, int(std::nearbyint(c.width * scale)));
    *height = std::max(1, int(std::nearbyint(c.height * scale)));
}

// The scale the loader picks for this case.
int loaderShrink(const std::string& path, int width, int height) {
    vx::imaging::LoadOptions options;
    options.sequential = true;
    options.resizedTo = [&](int, int) { return vx::imaging::ReducedSize{width, height}; };
    const auto image = vx::imaging::loadImage(path, options);
    if (!image || image->width() < 1)
        return 0;
    return std::max(1, image->sourceWidth() / image->width());
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int upTo = 1 << 30;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--up-to" && i + 1 < argc)
            upTo = std::atoi(argv[++i]);
        else
            files.push_back(arg);
    }
    if (VIPS_INIT(argv[0]) != 0)
        return 1;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    std::string pattern = (fs::temp_directory_path() / "vellumix-quality-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path dir = pattern;

    std::vector<Case> cases = {
        {640, 480, 320, 240},     {600, 400, 320, 240},     {500, 375, 320, 240},
        {800, 600, 320, 240},     {1024, 768, 320, 240},    {1280, 960, 320, 240},
        {3000, 2000, 1024, 1024}, {6000, 4000, 1600, 1200}, {6000, 4000, 1400, 1400},
        {6000, 4000, 800, 800},
    };
    std::erase_if(cases, [&](const Case& c) { return c.width > upTo; });
    for (const std::string& file : files) {
        const VImage header = VImage::new_from_file(file.c_str());
        cases.push_back(
            {header.width(), header.height(), header.width() / 2, header.height() / 2, file});
    }
    const struct {
        const char* name;
        VipsKernel kernel;
        double gap;
    } kernels[] = {{"cubic", VIPS_KERNEL_CUBIC, 2.0},
                   {"box+cubic", VIPS_KERNEL_CUBIC, 1.0},
                   {"lanczos3", VIPS_KERNEL_LANCZOS3, 2.0}};

    std::printf("%-28s %-6s %-9s %9s %8s %9s %8s %8s %s\n", "case (-> output)", "decode", "kernel",
                "PSNR (dB)", "SSIM", "q75 PSNR", "q75 SSIM", "CPU ms", "");
    for (int drawn = 0; drawn < int(2 * cases.size()); ++drawn) {
        const Case& c = cases[std::size_t(drawn / 2)];
        const bool sharp = drawn % 2 == 1;
        if (!c.file.empty() && sharp)
            continue;
        std::string path = c.file;
        if (path.empty()) {
            path = (dir / "photo.jpg").string();
            vx::imaging::Image picture = vx::imaging::makeSamplePhoto(c.width, c.height);
            if (!vx::imaging::noise(picture) || (!sharp && !vx::imaging::blur(picture)))
                return 1;
            vx::imaging::EncodeOptions o;
            o.jpegQuality = 90;
            if (!vx::imaging::writeImage(picture, path, vx::imaging::OutputFormat::Jpeg, o)) {
                std::fprintf(stderr, "cannot write the photo\n");
                return 1;
            }
        }
        int w = 0, h = 0;
        fitted(c, &w, &h);
        const VImage reference =
            resampled(decode(path, 1).cast(VIPS_FORMAT_FLOAT), w, h, VIPS_KERNEL_LANCZOS3)
                .copy_memory();
        const int picked = loaderShrink(path, w, h);
        char label[64];
        std::snprintf(label, sizeof label, "%dx%d->%dx%d%s", c.width, c.height, w, h,
                      !c.file.empty() ? " file"
                      : sharp         ? " sharp"
                                      : "");
        for (const int shrink : {1, 2, 4, 8}) {
            if (c.width / shrink < w || c.height / shrink < h)
                break;
            for (const auto& k : kernels) {
                VImage out;
                double best = 1e9;
                for (int r = 0; r < rounds; ++r) {
                    const double start = cpuSeconds();
                    out = resampled(decode(path, shrink), w, h, k.kernel, k.gap).copy_memory();
                    best = std::min(best, cpuSeconds() - start);
                }
                // What the batch writes of it: JPEG at quality 75, as the benchmarks' jobs.
                VipsBlob* blob = out.jpegsave_buffer(
                    VImage::option()->set("Q", 75)->set("optimize_coding", true));
                const VImage encoded = VImage::jpegload_buffer(blob).copy_memory();
                vips_area_unref(VIPS_AREA(blob));
                std::printf("%-28s 1/%-4d %-9s %9.2f %8.5f %9.2f %8.5f %8.2f %s\n", label, shrink,
                            k.name, psnr(out, reference), ssim(out, reference),
                            psnr(encoded, reference), ssim(encoded, reference), 1000 * best,
                            shrink == picked && k.kernel == VIPS_KERNEL_CUBIC && k.gap == 2.0
                                ? "<- loader"
                                : "");
            }
        }
        std::printf("\n");
    }
    fs::remove_all(dir);
    return 0;
}
