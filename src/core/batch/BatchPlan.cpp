#include "core/batch/BatchPlan.h"

#include "core/batch/OutputFolder.h"
#include "core/batch/OutputNaming.h"
#include "core/batch/OverwriteDecision.h"
#include "core/batch/SourceReader.h"
#include "core/common/FileIdentity.h"
#include "core/filters/ChainWarnings.h"
#include "platform/imaging/Loader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace vx {

QString PlannedOutput::pageText() const {
    if (document)
        return QStringLiteral("1-%1").arg(pageCount);
    if (page <= 0)
        return QString();
    return QStringLiteral("%1/%2").arg(page).arg(pageCount);
}

BatchPlan BatchPlan::of(const Job& job, const std::function<bool()>& stopped) {
    BatchPlan plan;
    const JobSettings& s = job.settings;
    const OutputNaming naming(s, keptFoldersRoot(job.photos));
    const QDateTime now = QDateTime::currentDateTime();
    QHash<QString, int> byPath; // output file -> its first index in the plan
    // The same chain runs on every photo: what it warns about, it warns about on each.
    const QStringList warnings = chainWarnings(job.filters);
    for (qsizetype row = 0; row < job.photos.size(); ++row) {
        if (stopped && stopped())
            break;
        const QString path = job.photos[row].sourcePath();
        // The run counts every photo it starts, so the counter is the row's position.
        const NamingState state{static_cast<int>(row + 1), static_cast<int>(row + 1), now};
        PlannedOutput base;
        base.row = static_cast<int>(row);
        base.sourcePath = path;
        base.warnings = warnings;
        const auto header = imaging::readHeader(QFile::encodeName(path).toStdString());
        if (!header) {
            base.cannotOpen = true;
            base.openError = QString::fromStdString(header.error());
        }
        const int pages = header ? probePageCount(path) : 0;
        QList<PlannedOutput> rowOutputs;
        if (pages < 2) {
            rowOutputs.append(base);
        } else if (s.singleDocument()) {
            base.page = 1;
            base.pageCount = pages;
            base.document = true;
            rowOutputs.append(base);
        } else {
            for (int page = 1; page <= pages; ++page) {
                PlannedOutput p = base;
                p.page = page;
                p.pageCount = pages;
                rowOutputs.append(p);
            }
        }
        for (PlannedOutput& p : rowOutputs) {
            const QString named = naming.GetOutputFilePath(path, p.page, state);
            p.outputPath = naming.casedOutputPath(named);
            p.exists = outputExists(named, p.outputPath);
            p.replacesSource = outputReplacesSource(named, p.outputPath, path);
            // Two outputs are the same file when they lead to one (the case option applied).
            const QString key = FileIdentity::of(p.outputPath).key();
            const auto earlier = byPath.constFind(key);
            if (earlier != byPath.constEnd())
                p.sameAs = earlier.value();
            else
                byPath.insert(key, static_cast<int>(plan.outputs_.size()));
            plan.outputs_.append(p);
        }
    }
    closeSourceDocument(); // the page probe keeps a document open on this thread
    return plan;
}

bool BatchPlan::anyMarked() const {
    for (const PlannedOutput& p : outputs_) {
        if (p.marked())
            return true;
    }
    return false;
}

QStringList BatchPlan::marks(int index, ExistingOutput existing) const {
    const PlannedOutput& p = outputs_.at(index);
    QStringList m;
    if (p.cannotOpen)
        m << QStringLiteral("cannot open: ") + p.openError;
    if (p.exists)
        m << QStringLiteral("exists (%1)").arg(existingOutputText(existing));
    if (p.sameAs >= 0) {
        const PlannedOutput& e = outputs_.at(p.sameAs);
        QString text = QStringLiteral("same output as ") + e.sourcePath;
        if (!e.pageText().isEmpty())
            text += QStringLiteral(" page ") + e.pageText();
        m << text;
    }
    if (p.replacesSource)
        m << QStringLiteral("replaces its source");
    m << p.warnings;
    return m;
}

ExistingOutput existingOutputOf(const Job& job) {
    return job.settings.chkOverwrite ? ExistingOutput::Asked : ExistingOutput::Replaced;
}

QString existingOutputText(ExistingOutput existing) {
    switch (existing) {
    case ExistingOutput::Replaced:
        return QStringLiteral("replaced");
    case ExistingOutput::Asked:
        return QStringLiteral("asked");
    case ExistingOutput::Skipped:
        return QStringLiteral("skipped");
    case ExistingOutput::Aborts:
        return QStringLiteral("aborts the run");
    }
    return QString();
}

} // namespace vx
