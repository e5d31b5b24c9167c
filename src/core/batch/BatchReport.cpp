/*
 * Writes a run's per-page records as CSV or JSON Lines, either streamed to an open file as pages
 * finish or saved in one piece from finished results. open picks the format from the path,
 * truncates the file and writes the CSV header. Each add writes and flushes one line under the
 * mutex and marks its row in seen_. close returns the first write failure. After a cancel,
 * addUnreached uses seen_ to give each row that has no record a "not reached" one, and
 * ObserverList forwards each observer call to its members in the order they were added.
 */
#include "core/batch/BatchReport.h"

#include "core/batch/OutputFormats.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vx {

namespace {

// A CSV field, quoted when it holds a separator, a quote or a line break (quotes doubled).
QString csvField(const QString& text) {
    // Text with no comma, quote, CR or LF is returned unchanged; otherwise quotes are doubled and
    // the whole is wrapped, e.g. a,"b" becomes "a,""b""".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The format an output path is written in, as the format list names it ("JPG", "WEBP"), from
// its extension in any letter case (the case option may have changed it); "" for no output.
QString formatOfOutput(const QString& outputPath) {
    if (outputPath.isEmpty())
        return QString();
    // The first format whose extension ends the path wins, and its name is the entry's text before
    // the first " - ".
    for (int position = 0; position < outputFormatCount; ++position) {
        if (outputPath.endsWith(getOutputExtension(position), Qt::CaseInsensitive))
            return outputFormatEntry(position).section(QStringLiteral(" - "), 0, 0);
    }
    return QString();
}

} // namespace

QString reportOutcome(const PageResult& r) {
    // The cancelled flag takes precedence over the outcome, so a record from unreached (Skipped
    // and cancelled) reads "cancelled".
    if (r.cancelled)
        return QStringLiteral("cancelled");
    switch (r.outcome) {
    case PageOutcome::Written:
        return QStringLiteral("written");
    case PageOutcome::Skipped:
        return QStringLiteral("skipped");
    case PageOutcome::Failed:
        return QStringLiteral("failed");
    case PageOutcome::Cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only for a value outside the enum, giving an empty outcome.
    return QString();
}

BatchReport::Format BatchReport::formatFor(const QString& path) {
    // Only a ".csv" ending, in any letter case, gives CSV; every other name, an empty one
    // included, gives JSON Lines.
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? Format::Csv
                                                                     : Format::JsonLines;
}

QString BatchReport::csvHeader() {
    return QStringLiteral("source,page,output,outcome,reason,output_bytes,input_width,"
                          "input_height,output_width,output_height,milliseconds,output_format");
}

QString BatchReport::line(const PageResult& r, Format format) {
    if (format == Format::Csv) {
        // The fields must stay in csvHeader's column order; only the free-text fields go through
        // csvField.
        const QStringList fields = {csvField(r.sourcePath),
                                    QString::number(r.page),
                                    csvField(r.outputPath),
                                    reportOutcome(r),
                                    csvField(r.reason),
                                    QString::number(r.outputBytes),
                                    QString::number(r.inputWidth),
                                    QString::number(r.inputHeight),
                                    QString::number(r.outputWidth),
                                    QString::number(r.outputHeight),
                                    QString::number(r.milliseconds),
                                    formatOfOutput(r.outputPath)};
        return fields.join(u',');
    }
    QJsonObject o;
    o.insert(QStringLiteral("source"), r.sourcePath);
    o.insert(QStringLiteral("page"), r.page);
    o.insert(QStringLiteral("output"), r.outputPath);
    o.insert(QStringLiteral("outcome"), reportOutcome(r));
    o.insert(QStringLiteral("reason"), r.reason);
    o.insert(QStringLiteral("output_bytes"), r.outputBytes);
    o.insert(QStringLiteral("input_width"), r.inputWidth);
    o.insert(QStringLiteral("input_height"), r.inputHeight);
    o.insert(QStringLiteral("output_width"), r.outputWidth);
    o.insert(QStringLiteral("output_height"), r.outputHeight);
    o.insert(QStringLiteral("milliseconds"), r.milliseconds);
    o.insert(QStringLiteral("output_format"), formatOfOutput(r.outputPath));
    // The compact form keeps each object on one line, as JSON Lines needs; line breaks inside
    // strings come out escaped.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool BatchReport::open(const QString& path, QString* error) {
    format_ = formatFor(path);
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write the report %1: %2").arg(path, file_.errorString());
        return false;
    }
    if (format_ == Format::Csv) {
        std::lock_guard lock(m_);
        // The header goes through writeLine under the lock like any record, so a failed header
        // also marks the report failed.
        writeLine(csvHeader());
    }
    return true;
}

void BatchReport::writeLine(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    // Record by record: a killed run leaves what was decided.
    if (file_.write(bytes) == bytes.size() && file_.flush())
        return;
    // A short write or a failed flush is noted; onFailure_ runs only for the first failure, on the
    // writing thread and while m_ is held.
    if (noteFailure() && onFailure_)
        onFailure_();
}

bool BatchReport::noteFailure() {
    // exchange lets only one caller through, so error_ keeps the reason of the first failure.
    if (failed_.exchange(true))
        return false;
    error_ =
        QStringLiteral("cannot write the report %1: %2").arg(file_.fileName(), file_.errorString());
    return true;
}

bool BatchReport::close(QString* error) {
    std::lock_guard lock(m_);
    if (file_.isOpen()) {
        // The run is over: nobody is told any more, the failure is returned.
        if (!file_.flush())
            noteFailure();
        file_.close();
    }
    // A failure of any earlier record is returned even when the last flush succeeds.
    if (failed_.load()) {
        *error = error_;
        return false;
    }
    return true;
}

void BatchReport::add(const PageResult& r) {
    std::lock_guard lock(m_);
    // A negative row is not marked. seen_ grows to row + 1, e.g. row 4 on an empty vector gives
    // size 5 with only index 4 set.
    if (r.row >= 0) {
        if (seen_.size() <= static_cast<std::size_t>(r.row))
            seen_.resize(static_cast<std::size_t>(r.row) + 1, false);
        seen_[static_cast<std::size_t>(r.row)] = true;
    }
    // The row is marked before this check, so rows are tracked even when no file is open.
    if (!file_.isOpen())
        return;
    writeLine(line(r, format_));
}

void BatchReport::addUnreached(const QList<PhotoItem>& photos, const std::vector<bool>& rows) {
    for (qsizetype row = 0; row < photos.size(); ++row) {
        const auto i = static_cast<std::size_t>(row);
        // An empty rows vector means every row; otherwise it is indexed by each photo row and must
        // be at least as long as photos.
        if (!rows.empty() && !rows[i])
            continue;
        {
            // The lock is released before add, which takes m_ itself; std::mutex is not recursive.
            std::lock_guard lock(m_);
            if (i < seen_.size() && seen_[i])
                continue;
        }
        add(unreached(static_cast<int>(row), photos[row].sourcePath()));
    }
}

PageResult BatchReport::unreached(int row, const QString& sourcePath) {
    PageResult r;
    r.row = row;
    r.outcome = PageOutcome::Skipped;
    r.cancelled = true;
    r.sourcePath = sourcePath;
    r.reason = QStringLiteral("not reached");
    return r;
}

bool BatchReport::save(const QString& path, const std::vector<PageResult>& results,
                       QString* error) {
    const Format format = formatFor(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (format == Format::Csv)
        file.write((csvHeader() + u'\n').toUtf8());
    for (const PageResult& r : results)
        file.write((line(r, format) + u'\n').toUtf8());
    // Write errors from the loop surface here, as commit fails after any failed write.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// The observers are raw pointers the list does not own.
void ObserverList::runStarted(int n) {
    for (BatchObserver* o : list_)
        o->runStarted(n);
}
void ObserverList::photoStarted(int row, const QString& sourcePath) {
    for (BatchObserver* o : list_)
        o->photoStarted(row, sourcePath);
}
void ObserverList::statusChanged(const QString& s) {
    for (BatchObserver* o : list_)
        o->statusChanged(s);
}
void ObserverList::pageFinished(const PageResult& r) {
    for (BatchObserver* o : list_)
        o->pageFinished(r);
}
void ObserverList::progressChanged(const BatchProgress& p) {
    for (BatchObserver* o : list_)
        o->progressChanged(p);
}
void ObserverList::runFinished(const BatchSummary& s) {
    for (BatchObserver* o : list_)
        o->runFinished(s);
}

} // namespace vx
