#include "BatchFixtures.h"

#include "platform/imaging/Effects.h"
#include "platform/imaging/GifDocument.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Pages.h"
#include "platform/imaging/TiffDocument.h"
#include "platform/imaging/Writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace vx::test {

namespace im = vx::imaging;

namespace {
std::string local(const QString& p) {
    return QFile::encodeName(p).toStdString();
}

im::OutputFormat formatOf(const QString& path) {
    const QString e = path.section(u'.', -1).toLower();
    if (e == "png")
        return im::OutputFormat::Png;
    if (e == "bmp")
        return im::OutputFormat::Bmp;
    if (e == "tif" || e == "tiff")
        return im::OutputFormat::Tiff;
    if (e == "gif")
        return im::OutputFormat::Gif;
    return im::OutputFormat::Jpeg;
}
} // namespace

void writePhoto(const QString& path, int width, int height) {
    const im::Status s =
        im::writeImage(im::makeSamplePhoto(width, height), local(path), formatOf(path));
    ASSERT_TRUE(s.ok()) << s.error();
}

void writeTiffPages(const QString& path, int pages, int width, int height) {
    // Pages written one by one and joined by libtiff's own tool, independent of our writer.
    QStringList args;
    for (int i = 0; i < pages; ++i) {
        const QString page = path + QStringLiteral(".page%1.tif").arg(i);
        const im::Status s = im::writeImage(im::makeSamplePhoto(width + i, height), local(page),
                                            im::OutputFormat::Tiff);
        ASSERT_TRUE(s.ok()) << s.error();
        args << page;
    }
    args << path;
    ASSERT_EQ(QProcess::execute("tiffcp", args), 0);
    for (int i = 0; i < pages; ++i)
        QFile::remove(args[i]);
}

void writeGifFrames(const QString& path, int frames, int width, int height) {
    im::GifDocument doc;
    for (int i = 0; i < frames; ++i)
        doc.addFrame(im::makeSamplePhoto(width, height));
    const im::Status s = doc.write(local(path));
    ASSERT_TRUE(s.ok()) << s.error();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::pair<int, int> sizeOf(const QString& path, int page) {
    im::LoadOptions o;
    o.page = page;
    auto img = im::loadImage(local(path), o);
    if (!img)
        return {-1, -1};
    return {img->width(), img->height()};
}

int pagesOf(const QString& path) {
    auto n = im::pageCount(local(path));
    return n ? n.value() : -1;
}

std::vector<int> gifDelays(const QString& path) {
    const QByteArray b = readBytes(path);
    std::vector<int> delays;
    // Graphic control extensions: 21 F9 04 flags delay-lo delay-hi index 00.
    for (qsizetype i = 0; i + 6 < b.size(); ++i) {
        if (uchar(b[i]) == 0x21 && uchar(b[i + 1]) == 0xF9 && uchar(b[i + 2]) == 0x04)
            delays.push_back(uchar(b[i + 4]) | (uchar(b[i + 5]) << 8));
    }
    return delays;
}

int gifLoopCount(const QString& path) {
    const QByteArray b = readBytes(path);
    const qsizetype at = b.indexOf("NETSCAPE2.0");
    if (at < 0 || at + 15 > b.size())
        return -1;
    return uchar(b[at + 13]) | (uchar(b[at + 14]) << 8);
}

QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return names;
}

Job jobOf(const QStringList& sources, const QString& out) {
    Job job;
    job.settings = JobSettings::newProject(out);
    for (const QString& s : sources)
        job.photos.append(PhotoItem::fromPath(s));
    return job;
}

void Recorder::add(const QString& e) {
    std::lock_guard lock(m);
    events.append(e);
    if (onEvent)
        onEvent(e);
}

void Recorder::photoStarted(int row, const QString& sourcePath) {
    {
        std::lock_guard lock(m);
        photos.append(sourcePath);
    }
    add("photo " + QString::number(row) + " " + QFileInfo(sourcePath).fileName());
}

void Recorder::pageFinished(const PageResult& r) {
    {
        std::lock_guard lock(m);
        pages.push_back(r);
    }
    add("page " + QString::number(r.row) + " " + QString::number(r.page) + " " +
        outcomeText(r.outcome));
}

void Recorder::progressChanged(const BatchProgress& p) {
    {
        std::lock_guard lock(m);
        progress.push_back(p);
    }
    add("progress " + QString::number(p.done) + " / " + QString::number(p.total) +
        (p.ended ? " end" : ""));
}

void Recorder::runFinished(const BatchSummary& s) {
    {
        std::lock_guard lock(m);
        summary = s;
    }
    add("finished");
}

void Recorder::askOverwrite(const OverwriteQuestion& q, OverwriteReply reply) {
    OverwriteAnswer a = OverwriteAnswer::Skip;
    {
        std::lock_guard lock(m);
        questions.append(q.message);
        if (!script.empty()) {
            a = script.front();
            script.pop_front();
        }
    }
    add("question " + q.outputPath);
    reply(a);
}

QStringList Recorder::eventsStartingWith(const QString& prefix) const {
    QStringList out;
    for (const QString& e : events)
        if (e.startsWith(prefix))
            out.append(e);
    return out;
}

Job runJob(const Job& job, Recorder& recorder, BatchRun** running) {
    BatchRun run(job);
    run.setObserver(&recorder);
    run.setOverwriteAnswerer(&recorder);
    if (running)
        *running = &run;
    run.start();
    run.wait();
    if (running)
        *running = nullptr;
    return run.job();
}

QStringList words(const Job& job) {
    QStringList w;
    for (const PhotoItem& p : job.photos)
        w.append(p.statusText());
    return w;
}

} // namespace vx::test
