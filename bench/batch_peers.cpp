// vellumix-batch against ImageMagick's mogrify and GraphicsMagick's gm mogrify on the same job:
// 20 photos of 6000 x 4000 (JPEG, quality 90), resized to fit 1600 x 1200 ("Maintain aspect
// ratio") and written as JPEG at quality 75. Prints wall time, peak memory and the ratios, and
// the decode floor measured in the same run: the 20 photos decoded with shrink-on-load (the
// largest JPEG scale that still covers 1600 x 1200), one after another, divided by the cores.
//
//   bench_batch_peers [--keep] [--batch PATH-TO-vellumix-batch] [WORK-FOLDER]
//
// The photos are generated once per work folder and reused by later runs.

#include "ChildRun.h"
#include "PhotoLike.h"
#include "core/batch/Job.h"
#include "core/persist/ProjectFile.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Writers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vips/vips.h>

namespace {

constexpr int photoCount = 20;

using Measure = ChildRun;

Measure run(const std::vector<std::string>& argv, const QString& cwd) {
    return runChild(argv, QFile::encodeName(cwd).constData());
}

QStringList photosIn(const QString& folder) {
    QStringList out;
    for (const QString& n : QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        out << QDir(folder).filePath(n);
    return out;
}

bool freshCopy(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    for (const QString& p : photosIn(from))
        if (!QFile::copy(p, QDir(to).filePath(QFileInfo(p).fileName())))
            return false;
    return true;
}

// Seconds to decode every photo with shrink-on-load, one after another.
double decodeSeconds(const QStringList& photos, int shrink) {
    if (VIPS_INIT("bench_batch_peers") != 0) // a no-op when the imaging layer started it
        return 0;
    const auto start = std::chrono::steady_clock::now();
    for (const QString& p : photos) {
        VipsImage* image = nullptr;
        if (vips_jpegload(QFile::encodeName(p).constData(), &image, "shrink", shrink, "access",
                          VIPS_ACCESS_SEQUENTIAL, nullptr) != 0) {
            std::fprintf(stderr, "cannot decode %s: %s\n", qPrintable(p), vips_error_buffer());
            vips_error_clear();
            continue;
        }
        double mean = 0;
        vips_avg(image, &mean, nullptr); // pulls every decoded pixel through
        g_object_unref(image);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool keep = false;
    QString batch = QDir(app.applicationDirPath()).filePath("../src/cli/vellumix-batch");
    QString work;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--keep")
            keep = true;
        else if (args[i] == "--batch" && i + 1 < args.size())
            batch = args[++i];
        else
            work = args[i];
    }
    QTemporaryDir temp;
    if (work.isEmpty()) {
        work = temp.path();
        temp.setAutoRemove(!keep);
    }
    const QString source = QDir(work).filePath("photos");
    QDir().mkpath(source);

    if (photosIn(source).size() != photoCount) {
        std::printf("generating %d photos of 6000 x 4000 in %s ...\n", photoCount,
                    qPrintable(source));
        std::fflush(stdout);
        std::atomic<bool> failed{false};
        std::atomic<int> next{0};
        auto generate = [&] {
            for (int i = next++; i < photoCount; i = next++) {
                // Some 4.6 MB at quality 90.
                const vx::imaging::Image photo = photoLike(6000, 4000);
                vx::imaging::EncodeOptions o;
                o.jpegQuality = 90;
                const QString path = QDir(source).filePath(
                    QStringLiteral("photo%1.jpg").arg(i + 1, 2, 10, QChar('0')));
                const auto s = vx::imaging::writeImage(photo, QFile::encodeName(path).toStdString(),
                                                       vx::imaging::OutputFormat::Jpeg, o);
                if (!s) {
                    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                                 s.error().c_str());
                    failed = true;
                }
            }
        };
        std::thread helper(generate);
        generate();
        helper.join();
        if (failed)
            return 1;
    }

    // The project: resize to 1600 x 1200 keeping the aspect ratio, JPEG at quality 75.
    vx::Job job;
    job.settings = vx::JobSettings::newProject(QDir(work).filePath("vellumix-out"));
    for (const QString& p : photosIn(source))
        job.photos.append(vx::PhotoItem::fromPath(p));
    vx::JobSettings& s = job.settings;
    s.cboPhotoFormat = 4;
    s.sldJPGQuality = 75;
    s.lblJPGValue = "75";
    s.cboResize = 1;
    s.rbPixel = true;
    s.rbPercent = false;
    s.txtCustomWidth = "1600";
    s.txtCustomHeight = "1200";
    s.chkAspectRatio = true;
    s.chkOverwrite = false;
    s.chkOpenFolder = false;
    const QString project = QDir(work).filePath("bench.vlmx");
    if (!vx::SaveProject(job, project)) {
        std::fprintf(stderr, "cannot write the project\n");
        return 1;
    }
    QDir(s.txtOutputFolder).removeRecursively();
    QDir().mkpath(s.txtOutputFolder);

    batch = QFileInfo(batch).absoluteFilePath();
    const Measure vellumix = run({QFile::encodeName(batch).toStdString(), "--quiet",
                                  "--on-exists=replace", project.toStdString()},
                                 work);

    std::vector<std::string> files;
    for (const QString& p : photosIn(source))
        files.push_back(QFileInfo(p).fileName().toStdString());

    const QString imDir = QDir(work).filePath("magick");
    freshCopy(source, imDir);
    std::vector<std::string> im = {"mogrify", "-resize", "1600x1200", "-quality", "75"};
    im.insert(im.end(), files.begin(), files.end());
    const Measure magick = run(im, imDir);

    const QString gmDir = QDir(work).filePath("gm");
    freshCopy(source, gmDir);
    std::vector<std::string> gm = {"gm", "mogrify", "-resize", "1600x1200", "-quality", "75"};
    gm.insert(gm.end(), files.begin(), files.end());
    const Measure graphics = run(gm, gmDir);

    // 6000 x 4000 at 1/2 is 3000 x 2000, the smallest JPEG scale still covering 1600 x 1200.
    const int cores = std::max(1u, std::thread::hardware_concurrency());
    const double floor = decodeSeconds(photosIn(source), 2) / cores;

    const int written = static_cast<int>(photosIn(s.txtOutputFolder).size());
    std::printf("\n%-28s %10s %12s %10s\n", "program", "wall (s)", "peak (MB)", "vs ours");
    std::printf("%-28s %10.2f %12.1f %10s%s\n", "vellumix-batch", vellumix.seconds, vellumix.peakMb,
                "1.00", vellumix.ok ? "" : "  (FAILED)");
    std::printf("%-28s %10.2f %12.1f %9.2fx%s\n", "mogrify (ImageMagick)", magick.seconds,
                magick.peakMb, magick.seconds / vellumix.seconds, magick.ok ? "" : "  (FAILED)");
    std::printf("%-28s %10.2f %12.1f %9.2fx%s\n", "gm mogrify (GraphicsMagick)", graphics.seconds,
                graphics.peakMb, graphics.seconds / vellumix.seconds,
                graphics.ok ? "" : "  (FAILED)");
    std::printf("%-28s %10.2f %12s %9.2fx\n", "decode floor (/ cores)", floor, "-",
                vellumix.seconds / floor);
    std::printf("\n%d cores; vellumix-batch wrote %d of %d photos in %.2f x the decode floor; "
                "targets: <= 1.2x floor, >= 6x mogrify, >= 4x gm, < 400 MB\n",
                cores, written, photoCount, vellumix.seconds / floor);
    const bool met = vellumix.ok && written == photoCount && vellumix.seconds <= 1.2 * floor &&
                     magick.seconds / vellumix.seconds >= 6.0 &&
                     graphics.seconds / vellumix.seconds >= 4.0 && vellumix.peakMb < 400;
    std::printf("%s\n", met ? "all targets met" : "targets NOT met");
    QDir(imDir).removeRecursively();
    QDir(gmDir).removeRecursively();

    // The same photos through jobs where the decoder cannot shrink on load (a filter chain on
    // the whole picture) and where the encoder dominates (PNG), each with the peers' nearest
    // command line.
    const auto other = [&](const char* label, const std::function<void(vx::Job&)>& shape,
                           const std::vector<std::string>& imOps,
                           const std::vector<std::string>& gmOps) {
        vx::Job j = job;
        shape(j);
        const QString p = QDir(work).filePath("other.vlmx");
        QDir(j.settings.txtOutputFolder).removeRecursively();
        QDir().mkpath(j.settings.txtOutputFolder);
        if (!vx::SaveProject(j, p))
            return false;
        const Measure ours = run({QFile::encodeName(batch).toStdString(), "--quiet",
                                  "--on-exists=replace", p.toStdString()},
                                 work);
        Measure peers[2];
        const char* const programs[2][2] = {{"mogrify", nullptr}, {"gm", "mogrify"}};
        for (int k = 0; k < 2; ++k) {
            const QString dir = QDir(work).filePath(k == 0 ? "magick" : "gm");
            freshCopy(source, dir);
            std::vector<std::string> argv;
            for (const char* a : programs[k])
                if (a)
                    argv.push_back(a);
            const std::vector<std::string>& ops = k == 0 ? imOps : gmOps;
            argv.insert(argv.end(), ops.begin(), ops.end());
            argv.insert(argv.end(), files.begin(), files.end());
            peers[k] = run(argv, dir);
            QDir(dir).removeRecursively();
        }
        std::printf("\n%s\n", label);
        std::printf("%-28s %10.2f %12.1f %10s%s\n", "vellumix-batch", ours.seconds, ours.peakMb,
                    "1.00", ours.ok ? "" : "  (FAILED)");
        const char* names[2] = {"mogrify (ImageMagick)", "gm mogrify (GraphicsMagick)"};
        for (int k = 0; k < 2; ++k)
            std::printf("%-28s %10.2f %12.1f %9.2fx%s\n", names[k], peers[k].seconds,
                        peers[k].peakMb, peers[k].seconds / ours.seconds,
                        peers[k].ok ? "" : "  (FAILED)");
        // Every job of the run keeps to job A's memory target, the whole-picture filters too.
        std::printf("target: < 400 MB peak: %s\n", ours.peakMb < 400 ? "met" : "NOT met");
        return ours.ok;
    };
    const bool chain =
        other("3-filter chain (brightness, contrast, grayscale), then fit 1600 x 1200, JPEG 75",
              [](vx::Job& j) {
                  j.filters = {{"Brightness", true, "10"},
                               {"Contrast", true, "20"},
                               {"Grayscale", true, ""}};
              },
              {"-brightness-contrast", "10x20", "-colorspace", "Gray", "-resize", "1600x1200",
               "-quality", "75"},
              // gm has no -brightness-contrast: its nearest steps.
              {"-modulate", "110", "-contrast", "-colorspace", "GRAY", "-resize", "1600x1200",
               "-quality", "75"});
    const bool png = other(
        "fit 1600 x 1200, PNG", [](vx::Job& j) { j.settings.cboPhotoFormat = 6; },
        {"-resize", "1600x1200", "-format", "png"}, {"-resize", "1600x1200", "-format", "png"});
    return vellumix.ok && chain && png ? 0 : 1;
}
