// The project loader on arbitrary files: it never crashes, and whatever it loads completely
// comes back the same after a save and a second load.
#include "core/persist/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using namespace vx;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

Job startJob() {
    Job job;
    job.settings = JobSettings::programStart(QStringLiteral("/home/u/Vellumix"));
    return job;
}

// The remembered resize values are not part of the file.
JobSettings comparable(JobSettings s) {
    s.strPixelWidth = s.strPixelHeight = s.strPercentWidth = s.strPercentHeight = QString();
    s.strDPIValue = QString();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString in = QDir(dir.path()).filePath(QStringLiteral("in.vlmx"));
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out.vlmx"));
    {
        QFile f(in);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    Job first = startJob();
    const ProjectLoadResult r = openProject(first, in);
    if (!r.complete())
        return 0;
    check(SaveProject(first, out).ok);

    Job second = startJob();
    check(openProject(second, out).complete());
    check(second.photos == first.photos);
    check(second.filters == first.filters);
    check(comparable(second.settings) == comparable(first.settings));
    return 0;
}
