// Memory of the job's photo list against its number of rows: for each count a project of that
// many photos is saved (hard links to one photo, made once per work folder), then a child
// process opens it and copies the job as a run does, setting every row's outcome. Prints the
// child's peak memory, what the rows added to it, and that per row.
//
//   bench_photo_list [--rows=N[,N...]] PHOTO [WORK-FOLDER]
//
// PHOTO is any photo file; the default counts are 100, 1,000, 10,000 and 100,000.

#include "core/batch/Job.h"
#include "core/persist/ProjectFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The current resident set in kB, from /proc.
long residentKb() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// `count` hard links to `photo` in work/list-<count>, made once.
QStringList photoLinks(const QString& photo, const QString& work, int count) {
    const QString folder = QDir(work).filePath(QStringLiteral("list-%1").arg(count));
    QDir().mkpath(folder);
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(i, 6, 10, QChar(u'0')));
        if (!QFile::exists(path) &&
            ::link(QFile::encodeName(photo).constData(), QFile::encodeName(path).constData()) != 0)
            QFile::copy(photo, path);
        paths.append(path);
    }
    return paths;
}

// The child: opens the project, then keeps a second job as a run does and marks every row.
int measure(const QString& project) {
    const long before = residentKb();
    vx::Job job;
    const vx::ProjectLoadResult loaded = vx::openProject(job, project);
    if (!loaded.complete()) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.describe(project)));
        return 1;
    }
    vx::Job run = job;
    for (vx::PhotoItem& photo : run.photos)
        photo.status = vx::PageOutcome::Written;
    const long peak = peakKb();
    const auto rows = job.photos.size();
    std::printf("%8lld rows: peak %7.1f MB, rows %7.1f MB, %5.0f bytes a row\n",
                static_cast<long long>(rows), peak / 1024.0, (peak - before) / 1024.0,
                rows ? (peak - before) * 1024.0 / double(rows) : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--child"))
        return measure(args[1]);
    QList<int> counts{100, 1000, 10000, 100000};
    if (!args.isEmpty() && args[0].startsWith(QLatin1String("--rows="))) {
        counts.clear();
        for (const QString& n : args.takeFirst().mid(7).split(u','))
            counts.append(n.toInt());
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "bench_photo_list [--rows=N[,N...]] PHOTO [WORK-FOLDER]\n");
        return 2;
    }
    const QString photo = QDir(args[0]).absolutePath();
    const QString work =
        QDir(args.size() > 1 ? args[1] : QDir::tempPath() + QStringLiteral("/vx-photo-list"))
            .absolutePath();
    QDir().mkpath(work);
    for (const int count : counts) {
        vx::Job job;
        for (const QString& path : photoLinks(photo, work, count))
            job.photos.append(vx::PhotoItem::fromPath(path));
        const QString project = QDir(work).filePath(QStringLiteral("list-%1.vlmx").arg(count));
        if (!vx::SaveProject(job, project)) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(project));
            return 1;
        }
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            execl(argv[0], argv[0], "--child", QFile::encodeName(project).constData(), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    return 0;
}
