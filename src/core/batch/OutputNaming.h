#pragma once

#include "core/batch/JobSettings.h"

#include <QDateTime>
#include <QString>

namespace vx {

// The run state the names depend on: the 1-based list position of the photo and the count of
// photos started in this run, plus the clock the [Date] and [Time] tokens read when they use
// the current date and time (invalid: read the system clock at the call).
struct NamingState {
    int listPosition = 1;
    int photosStarted = 1;
    QDateTime now;
};

// Output file naming over one job's settings. Every function reads the settings at the call;
// nothing is cached, so a caller may keep one instance for a whole run.
class OutputNaming {
public:
    // sourceRoot: the folder "Keep subfolders" measures every source's subfolder from (the
    // deepest folder holding every photo of the job, see keptFoldersRoot); empty: none.
    explicit OutputNaming(const JobSettings& settings, QString sourceRoot = {});

    // The full output path for a source path and a page (0 for a single-page photo).
    QString GetOutputFilePath(const QString& path, int page, const NamingState& state) const;

    // Whether an output exists for (path, page). Linux file names are case-sensitive, so besides
    // the path itself this also finds the name the upper/lower-case option gives it.
    bool OutputFileExists(const QString& path, int page, const NamingState& state) const;

    // The output folder, ending in a separator. With "Keep subfolders" (and a fixed output
    // folder) it holds the subfolder the source has below the source root.
    QString GetOutputFolder(const QString& path) const;
    // Whether outputs go into subfolders of the output folder, which the run then creates.
    bool keepsFolders() const;
    void setSourceRoot(QString root) { sourceRoot_ = std::move(root); }

    // The name from the rename template, with the index suffix, page number and extension.
    QString getCustomName(const QString& path, int page, const NamingState& state) const;

    // The [Counter] value for the number of photos started in the run.
    QString getCounterText(int photosStarted) const;

    // The [Date] and [Time] values: the current ones, the source file's last-modified date, or
    // the moment the photo was taken (its file's date when it says none). A source that no
    // longer exists gives an empty text (it then fails to read anyway).
    QString getDateText(const QString& path, const QDateTime& now = {}) const;
    QString getTimeText(const QString& path, const QDateTime& now = {}) const;

    QString getOutputExtension() const;

    // The path the upper/lower-case option turns an output path into (folder part unchanged);
    // the path itself when the option is off.
    QString casedOutputPath(const QString& outputPath) const;

private:
    class SourceFacts;
    QDateTime chosenMoment(bool photo, bool taken, bool current, SourceFacts& source,
                           const QDateTime& now) const;
    QString dateOf(SourceFacts& source, const QDateTime& now) const;
    QString timeOf(SourceFacts& source, const QDateTime& now) const;

    const JobSettings& s;
    QString sourceRoot_;
};

// The bracketed index suffix: "(01)", "(12)", "(123)" when the template holds neither
// "[OriginalName]" nor "[Counter]" (in any letter case); otherwise empty.
QString indexSuffix(const QString& nameTemplate, int listPosition);

// The moment a photo was taken, from the texts its metadata holds (best first: EXIF
// "YYYY:MM:DD HH:MM:SS", XMP ISO 8601 with or without time and zone), as the camera's clock
// read it; invalid when no text is a date.
QDateTime takenMoment(const QStringList& texts);

// A value of the photo or its folder made fit to stand in a file name: trimmed, without the
// characters no name may hold and without control characters.
QString nameFit(const QString& value);

// The date formats of the [Date] token by list position; empty for any other position.
QString dateText(const QDate& date, int cboFormat);

} // namespace vx
