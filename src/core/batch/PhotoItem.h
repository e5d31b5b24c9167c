#pragma once

#include "core/batch/BatchStates.h"
#include "core/common/PhotoFormats.h" // the accepted extensions

#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

// One row of the photo list: the photo's path and how a run ended for it. A list may hold
// a hundred thousand rows, so a row keeps nothing else: the cells shown (name, format, status,
// the path's cell) are made from these two when they are asked for.
struct PhotoItem {
    QString Path; // the full path exactly as it was given, blanks at either end included
    // How the photo's last page in a run ended; none before a run reached it.
    std::optional<PageOutcome> status;

    // A row for a file added by hand or from a project: no status.
    static PhotoItem fromPath(const QString& path) { return PhotoItem{path, std::nullopt}; }

    // The Name cell without its leading blanks: the file name up to its first ".".
    QString name() const;
    // The Format cell without its leading blank: the text after the last ".", trimmed and
    // upper-cased.
    QString format() const;
    // The Status cell: "0 %" before a run reached the photo, then the outcome's word ("100 %",
    // "skip", "fail", "cancelled").
    QString statusText() const;
    // The Path cell as the list shows it (one blank, then the path).
    QString pathCell() const { return QStringLiteral(" ") + Path; }
    // The file the row stands for (the path itself: the cell's blank is never part of it).
    const QString& sourcePath() const { return Path; }

    friend bool operator==(const PhotoItem&, const PhotoItem&) = default;
};

// The plain files of a folder as "Add Folder" takes them, sorted by name, hidden ones left out.
// With subfolders, each folder's files come before its subfolders, which follow in name order
// and are walked the same way (links to folders are not followed, so no tree is walked twice).
QStringList folderFiles(const QString& folder, bool includeSubfolders);

} // namespace vx
