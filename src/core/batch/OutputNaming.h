#pragma once

#include "core/batch/JobSettings.h"

#include <QDateTime>
#include <QString>

namespace vx {

// The run state the names depend on: the 1-based list position of the photo and the count of
// photos started in this run (as text), plus the clock the [Date] and [Time] tokens read when
// they use the current date and time (invalid: read the system clock at the call).
struct NamingState {
    int lgPhotoIndex = 1;
    QString strPhotoCounter = QStringLiteral("1");
    QDateTime now;
};

// Output file naming over one job's settings. Every function reads the settings at the call;
// nothing is cached, so a caller may keep one instance for a whole run.
class OutputNaming {
public:
    explicit OutputNaming(const JobSettings& settings) : s(settings) {}

    // The full output path for a source path and a page (0 for a single-page photo).
    QString GetOutputFilePath(const QString& path, int page, const NamingState& state) const;

    // Whether an output exists for (path, page). Linux file names are case-sensitive, so besides
    // the path itself this also finds the name the upper/lower-case option gives it.
    bool OutputFileExists(const QString& path, int page, const NamingState& state) const;

    // The output folder, ending in a separator.
    QString GetOutputFolder(const QString& path) const;

    // The name from the rename template, with the index suffix, page number and extension.
    QString getCustomName(const QString& path, int page, const NamingState& state) const;

    // The [Counter] value for the run state's photo counter.
    QString getCounterText(const QString& strPhotoCounter) const;

    // The [Date] and [Time] values: the current ones, or the source file's last-modified date.
    // A source that no longer exists gives an empty text (it then fails to read anyway).
    QString getDateText(const QString& path, const QDateTime& now = {}) const;
    QString getTimeText(const QString& path, const QDateTime& now = {}) const;

    QString getOutputExtension() const;

    // The path the upper/lower-case option turns an output path into (folder part unchanged);
    // the path itself when the option is off.
    QString casedOutputPath(const QString& outputPath) const;

private:
    const JobSettings& s;
};

// The bracketed index suffix: "(01)", "(12)", "(123)" when the template holds neither
// "[OriginalName]" nor "[Counter]" (in any letter case); otherwise empty.
QString checkOriginalNameAndCounter(const QString& strCustomText, int lgPhotoIndex);

// The date formats of the [Date] token by list position; empty for any other position.
QString dateText(const QDate& date, int cboFormat);

} // namespace vx
