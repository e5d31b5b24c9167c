// vellumix-batch against ImageMagick's mogrify and GraphicsMagick's gm mogrify on the same job:
// 20 photos of 6000 x 4000 (JPEG, quality 90), resized to fit 1600 x 1200 ("Maintain aspect
// ratio") and written as JPEG at quality 75. Prints wall time, peak memory and the ratios, and
// the decode floor measured in the same run: the 20 photos decoded with shrink-on-load (the
// largest JPEG scale that still covers 1600 x 1200), one after another, divided by the cores.
//
// Then the small-photo job: 2,000 JPEGs of 640 x 480 fitted into 320 x 240 at quality 75, against
// the same peers and the codec floor of bench_jpeg_floor (libjpeg-turbo alone, on every core), all
// in the same run; and 100, 1,000, 10,000 and 100,000 such photos, whose time per photo and peak
// memory should stay flat.
//
//   bench_batch_peers [--keep] [--small] [--batch PATH-TO-vellumix-batch] [WORK-FOLDER]
//
// --small runs the small-photo job only. The photos are generated once per work folder and reused
// by later runs.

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

// A job that fits every photo into width x height keeping the aspect ratio and writes JPEG at
// quality 75 into outputFolder, replacing what is there.
vx::Job fitJob(const QStringList& photos, const QString& outputFolder, const char* width,
               const char* height) {
    vx::Job job;
    job.settings = vx::JobSettings::newProject(outputFolder);
    for (const QString& p : photos)
        job.photos.append(vx::PhotoItem::fromPath(p));
    vx::JobSettings& s = job.settings;
    s.cboPhotoFormat = 4;
    s.sldJPGQuality = 75;
    s.lblJPGValue = "75";
    s.cboResize = 1;
    s.rbPixel = true;
    s.rbPercent = false;
    s.txtCustomWidth = width;
    s.txtCustomHeight = height;
    s.chkAspectRatio = true;
    s.chkOverwrite = false;
    s.chkOpenFolder = false;
    return job;
}

// mogrify (k = 0) or gm mogrify (k = 1) with `ops` on fresh copies of the photos of `source`,
// in work/<prefix>magick or work/<prefix>gm, removed afterwards.
Measure runPeer(int k, const QString& source, const std::vector<std::string>& ops,
                const QString& work, const QString& prefix) {
    const QString dir = QDir(work).filePath(prefix + (k == 0 ? "magick" : "gm"));
    freshCopy(source, dir);
    std::vector<std::string> argv;
    if (k == 1)
        argv.push_back("gm");
    argv.push_back("mogrify");
    argv.insert(argv.end(), ops.begin(), ops.end());
    for (const QString& p : photosIn(source))
        argv.push_back(QFileInfo(p).fileName().toStdString());
    const Measure m = run(argv, dir);
    QDir(dir).removeRecursively();
    return m;
}

// The small job's project for `photos`, named `name` in the work folder.
QString smallProject(const QStringList& photos, const QString& work, const QString& name) {
    vx::Job job = fitJob(photos, QDir(work).filePath(name + "-out"), "320", "240");
    const QString project = QDir(work).filePath(name + ".vlmx");
    QDir(job.settings.txtOutputFolder).removeRecursively();
    QDir().mkpath(job.settings.txtOutputFolder);
    return vx::SaveProject(job, project) ? project : QString();
}

// `count` photos of 640 x 480 in work/small-<count>: hard links to 100 distinct ones (copies where
// the file system has no links), made once; 100,000 copies would take some 6 GB.
QString smallPhotos(const QString& work, int count) {
    const QString distinct = QDir(work).filePath("small-distinct");
    QDir().mkpath(distinct);
    constexpr int kDistinct = 100;
    if (photosIn(distinct).size() != kDistinct) {
        std::printf("generating %d photos of 640 x 480 ...\n", kDistinct);
        std::fflush(stdout);
        for (int i = 0; i < kDistinct; ++i) {
            // Some 60 to 70 KB at quality 90, as photos of a web shop.
            const vx::imaging::Image photo = photoLike(640, 480);
            vx::imaging::EncodeOptions o;
            o.jpegQuality = 90;
            const QString path =
                QDir(distinct).filePath(QStringLiteral("d%1.jpg").arg(i, 3, 10, QChar('0')));
            if (!vx::imaging::writeImage(photo, QFile::encodeName(path).toStdString(),
                                         vx::imaging::OutputFormat::Jpeg, o))
                return QString();
        }
    }
    const QString folder = QDir(work).filePath(QStringLiteral("small-%1").arg(count));
    if (photosIn(folder).size() != count) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QStringList from = photosIn(distinct);
        for (int i = 0; i < count; ++i) {
            const QString& original = from[i % from.size()];
            const QString name =
                QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i, 5, 10, QChar('0')));
            if (::link(QFile::encodeName(original).constData(),
                       QFile::encodeName(name).constData()) != 0)
                QFile::copy(original, name);
        }
    }
    return folder;
}

void printRow(const char* name, const Measure& m, int photos, double ours) {
    std::printf("%-28s %8.2f %8.2f %9.2f %9.2f %10.1f %8.2fx%s\n", name, m.seconds, m.cpu,
                1000 * m.seconds / photos, 1000 * m.cpu / photos, m.peakMb, m.seconds / ours,
                m.ok ? "" : "  (FAILED)");
}

// The small-photo job against the peers and the codec floor, then at 100 to 100,000 photos.
bool smallPhotoJob(const QString& work, const QString& batch, const QString& floorProgram) {
    const auto ours = [&](const QStringList& photos, const QString& name) {
        const QString project = smallProject(photos, work, name);
        if (project.isEmpty())
            return Measure{};
        return run({QFile::encodeName(batch).toStdString(), "--quiet", "--on-exists=replace",
                    project.toStdString()},
                   work);
    };
    const auto floorRun = [&](const QString& folder) {
        const QString out = QDir(work).filePath("floor-out");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        return run({QFile::encodeName(floorProgram).toStdString(), "320", "240", "75",
                    QFile::encodeName(folder).toStdString(), QFile::encodeName(out).toStdString()},
                   work);
    };
    const auto header = [] {
        std::printf("%-28s %8s %8s %9s %9s %10s %9s\n", "program", "wall (s)", "CPU (s)",
                    "ms/photo", "CPU ms/ph", "peak (MB)", "vs ours");
    };

    constexpr int kPeerCount = 2000;
    const QString folder = smallPhotos(work, kPeerCount);
    if (folder.isEmpty())
        return false;
    const QStringList photos = photosIn(folder);
    const Measure vellumix = ours(photos, "small");
    const std::vector<std::string> ops = {"-resize", "320x240", "-quality", "75"};
    const Measure peers[2] = {runPeer(0, folder, ops, work, "small-"),
                              runPeer(1, folder, ops, work, "small-")};
    const Measure floor = floorRun(folder);
    std::printf("\n%d photos of 640 x 480 (JPEG 90), fit 320 x 240, JPEG 75\n", kPeerCount);
    header();
    printRow("vellumix-batch", vellumix, kPeerCount, vellumix.seconds);
    printRow("mogrify (ImageMagick)", peers[0], kPeerCount, vellumix.seconds);
    printRow("gm mogrify (GraphicsMagick)", peers[1], kPeerCount, vellumix.seconds);
    printRow("codec floor (libjpeg-turbo)", floor, kPeerCount, vellumix.seconds);
    const double overFloor = vellumix.seconds / floor.seconds;
    std::printf("vellumix-batch: %.2fx faster than mogrify, %.2fx faster than gm, %.2fx the floor "
                "(CPU: %.2fx the floor); targets: >= 4x mogrify, >= 2x gm, <= 1.5x floor\n",
                peers[0].seconds / vellumix.seconds, peers[1].seconds / vellumix.seconds, overFloor,
                vellumix.cpu / floor.cpu);
    const bool met = vellumix.ok && peers[0].seconds / vellumix.seconds >= 4.0 &&
                     peers[1].seconds / vellumix.seconds >= 2.0 && overFloor <= 1.5;
    std::printf("%s\n", met ? "all targets met" : "targets NOT met");
    QDir(QDir(work).filePath("small-out")).removeRecursively();

    std::printf("\nthe same job at 100 to 100,000 photos: time per photo and peak memory\n");
    header();
    bool ok = vellumix.ok;
    for (const int count : {100, 1000, 10000, 100000}) {
        const QString f = smallPhotos(work, count);
        const QString name = QStringLiteral("small%1").arg(count);
        const Measure m = ours(photosIn(f), name);
        const Measure fl = floorRun(f);
        const std::string label = std::to_string(count) + " photos: vellumix";
        printRow(label.c_str(), m, count, m.seconds);
        const std::string floorLabel = std::to_string(count) + " photos: floor";
        printRow(floorLabel.c_str(), fl, count, m.seconds);
        QDir(QDir(work).filePath(name + "-out")).removeRecursively();
        ok = ok && m.ok;
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool keep = false;
    bool smallOnly = false;
    QString batch = QDir(app.applicationDirPath()).filePath("../src/cli/vellumix-batch");
    QString work;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--keep")
            keep = true;
        else if (args[i] == "--small")
            smallOnly = true;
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
    batch = QFileInfo(batch).absoluteFilePath();
    const QString floorProgram = QDir(app.applicationDirPath()).filePath("bench_jpeg_floor");
    if (smallOnly)
        return smallPhotoJob(work, batch, floorProgram) ? 0 : 1;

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
    vx::Job job = fitJob(photosIn(source), QDir(work).filePath("vellumix-out"), "1600", "1200");
    const vx::JobSettings& s = job.settings;
    const QString project = QDir(work).filePath("bench.vlmx");
    if (!vx::SaveProject(job, project)) {
        std::fprintf(stderr, "cannot write the project\n");
        return 1;
    }
    QDir(s.txtOutputFolder).removeRecursively();
    QDir().mkpath(s.txtOutputFolder);

    const Measure vellumix = run({QFile::encodeName(batch).toStdString(), "--quiet",
                                  "--on-exists=replace", project.toStdString()},
                                 work);

    const std::vector<std::string> fit = {"-resize", "1600x1200", "-quality", "75"};
    const Measure magick = runPeer(0, source, fit, work, "");
    const Measure graphics = runPeer(1, source, fit, work, "");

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
        const Measure peers[2] = {runPeer(0, source, imOps, work, ""),
                                  runPeer(1, source, gmOps, work, "")};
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
    const bool small = smallPhotoJob(work, batch, floorProgram);
    return vellumix.ok && chain && png && small ? 0 : 1;
}
