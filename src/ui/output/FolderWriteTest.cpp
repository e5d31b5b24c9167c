#include "ui/output/FolderWriteTest.h"

#include <QDir>
#include <QTemporaryFile>

namespace vx::ui {

namespace {
// Counts the tests of the program run; it names the probe file, as a trace for whoever finds
// one left behind by a crash.
int writeTestCounter = 0;
} // namespace

bool HasWritePermission(const QString& folder) {
    ++writeTestCounter;
    // QTemporaryFile creates its file with O_CREAT | O_EXCL under a name nobody has.
    QTemporaryFile probe(
        QDir(folder).filePath(QStringLiteral("testsnosh%1-XXXXXX.txt").arg(writeTestCounter)));
    probe.setAutoRemove(false);
    if (!probe.open())
        return false;
    probe.close();
    return probe.remove();
}

} // namespace vx::ui
