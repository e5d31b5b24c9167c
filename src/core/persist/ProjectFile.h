#pragma once

#include "core/batch/Job.h"
#include "core/persist/IniFile.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// A job saved as a .vlmx project: INI text with the sections AddPhoto, frmCounter, frmDate,
// frmTime, Filters, Rename, Resize, Output and Format, keyed by the names of the controls.

// The outcome of writing a project file.
struct ProjectSaveResult {
    bool ok = false;
    QString error; // why nothing was written, when !ok

    explicit operator bool() const { return ok; }
};

// How far loading got. A load that stops keeps everything applied before the stop.
struct ProjectLoadResult {
    enum class Stop {
        None,           // every step ran
        MissingFile,    // the project file does not exist (every read yields the empty text)
        BadValue,       // a value its setting cannot accept (empty, not a number, no such entry)
        BadFilterEntry, // a Filters entry with fewer than two colons
    };

    Stop stop = Stop::None;
    QString section; // the section and key that could not be applied (empty when complete)
    QString key;
    QString value;         // the text read for that key ("" when absent)
    int photosSkipped = 0;     // photo entries whose file does not exist, left out
    QStringList photosLeftOut; // their paths, in the project's order

    bool complete() const { return stop == Stop::None; }
    // One line for people: which key stopped the load and why, or that the file is missing.
    QString describe(const QString& projectPath) const;
};

// Hooks for the loading window. All optional.
struct ProjectLoadHooks {
    std::function<void(int percent)> progress; // 0, 10, 20, ... 90 at the steps of the load
    std::function<void()> afterEntry;          // after each photo and filter entry (repaint)
    IniMissingFileHandler onMissingFile;       // once per read of a missing project file
};

// Writes job to path, replacing the whole file in one step: earlier content never survives,
// and a failed write leaves any existing file untouched. Clears job.ProjectModified on success.
// Does not change job.ProjectPath.
ProjectSaveResult SaveProject(Job& job, const QString& path);

// Reads the project at job.ProjectPath into job, applying every setting through the controls'
// change handling (SettingsChanges.h) in load order. Photos and filters are appended: the
// caller empties them first (openProject() does). Photos whose file is missing are left out
// and listed in the result, for the caller to tell the user. Photo paths and filter entries are
// read whole; the other keys keep the profile functions' 254-character read.
// Clears ProjectModified when complete; when the load stops, ProjectModified is left as the
// change handling made it.
ProjectLoadResult LoadProject(Job& job, const ProjectLoadHooks& hooks = {});

// What the Open command and the command line do around LoadProject: set ProjectPath, remove
// all photos and filters, clear ProjectModified, then load.
ProjectLoadResult openProject(Job& job, const QString& path, const ProjectLoadHooks& hooks = {});

// Resets the job to the New-project state: no photos or filters, every setting at its
// default (through the change handling, in the defaults table's order), the given default
// output folder, ProjectPath "Untitled.vlmx", ProjectModified cleared. The confirmation
// question belongs to the window.
void NewProject(Job& job, const QString& defaultOutputFolder);

} // namespace vx
