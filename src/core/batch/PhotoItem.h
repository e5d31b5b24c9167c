#pragma once

#include "core/batch/BatchStates.h"
#include "core/common/PhotoFormats.h" // the accepted extensions

#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

// One row of the photo list. Cells are held without the display's leading blanks;
// the list view adds them and the project file writes the Path cell as " " + path.
struct PhotoItem {
    QString Name;   // file name up to its first "."
    QString Format; // text after the last ".", trimmed and upper-cased
    // How the photo's last page in a run ended; none before a run reached it.
    std::optional<PageOutcome> status;
    QString Path; // the full path exactly as it was given

    // A row for a file added by hand or from a project: name and type from the path, no status.
    static PhotoItem fromPath(const QString& path);

    // The Status cell: "0 %" before a run reached the photo, then the outcome's word ("100 %",
    // "skip", "fail", "cancelled").
    QString statusText() const;

    // The Path cell as the list stores it (one blank, then the path).
    QString pathCell() const { return QStringLiteral(" ") + Path; }
    // The path as readers use it: without leading blanks.
    QString sourcePath() const;

    friend bool operator==(const PhotoItem&, const PhotoItem&) = default;
};

// A cell's text without the blanks that space it from the column edge.
QString withoutLeadingBlanks(const QString& cell);

// The plain files of a folder as "Add Folder" takes them, sorted by name, hidden ones left out.
// With subfolders, each folder's files come before its subfolders, which follow in name order
// and are walked the same way (links to folders are not followed, so no tree is walked twice).
QStringList folderFiles(const QString& folder, bool includeSubfolders);

} // namespace vx
