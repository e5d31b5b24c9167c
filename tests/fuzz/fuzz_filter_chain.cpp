// Filter chains from arbitrary [Filters] sections of a project (names, on/off flags, values
// of any length) applied to a small generated photo: nothing crashes, nothing hangs, and a
// chain that runs to its end leaves a picture that can be computed. A chain is stopped after a
// second through its cancel test, as the batch stops one: a pass count of 32767 on a photo
// this small is allowed to be slow, not to ignore the stop.
#include "core/filters/FilterChain.h"
#include "core/persist/ProjectFile.h"
#include "platform/imaging/Effects.h"
#include "platform/imaging/Pixels.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>

using namespace vx;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

constexpr auto kTimeLimit = std::chrono::seconds(1);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    // The loader says why it stopped for nearly every input: not worth the time.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("vellumix.*=false"));
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    // The first byte picks the photo's bands, depth and size.
    const int bands = 1 + data[0] % 4;
    const int bits = data[0] & 0x10 ? 16 : 8;
    const int width = 8 + (data[0] >> 5) * 5, height = 6 + (data[0] >> 6) * 7;
    const QString project = QDir(dir.path()).filePath(QStringLiteral("chain.vlmx"));
    {
        QFile f(project);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Filters]\r\n");
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    Job job;
    job.settings = JobSettings::programStart(QStringLiteral("/home/u/Vellumix"));
    openProject(job, project); // a load that stops keeps the entries read before the stop
    if (job.filters.isEmpty())
        return 0;

    imaging::Image image = imaging::makeSamplePhoto(width, height, bands, bits);
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    ChainContext context;
    context.isCancelled = [deadline] { return std::chrono::steady_clock::now() > deadline; };
    context.sourcePhotoPath = project;
    context.now = [] { return QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)); };
    const bool interrupted = ApplyFilterChain(image, job.filters, context);
    if (interrupted)
        return 0;
    check(!image.isNull() && image.width() > 0 && image.height() > 0);
    // Results left to be computed on demand are computed here; a failure is a finding only
    // as a crash or a sanitizer report, not as a reason.
    (void)imaging::toRgba8(image);
    return 0;
}
