#pragma once

#include <QString>

namespace vx::ui {

// Whether a file can be created in the folder: a uniquely named empty file is created there
// exclusively (never an existing file opened), closed and removed again. True when all three
// succeeded. No user's file is ever touched.
bool HasWritePermission(const QString& folder);

} // namespace vx::ui
