#pragma once

#include <QString>

namespace vx {

// Creates the output folder with every missing parent, as the Process command and the command
// line do before a run. True when the folder exists afterwards (or folder is empty: nothing to
// make); false with the reason (the folder and what the system said) in *reason otherwise.
bool createOutputFolder(const QString& folder, QString* reason = nullptr);

} // namespace vx
