#pragma once

#include "core/batch/PhotoItem.h"

#include <QList>
#include <QString>

namespace vx {

// Creates the output folder with every missing parent, as the Process command and the command
// line do before a run. True when the folder exists afterwards (or folder is empty: nothing to
// make); false with the reason (the folder and what the system said) in *reason otherwise.
bool createOutputFolder(const QString& folder, QString* reason = nullptr);

// The folder "Keep subfolders" measures from: the deepest folder that holds every photo of the
// list and, when given, the folder `alsoHolding` (a watched folder, whose photos come later).
// Absolute and cleaned; empty when there is nothing to hold.
QString keptFoldersRoot(const QList<PhotoItem>& photos, const QString& alsoHolding = {});

} // namespace vx
