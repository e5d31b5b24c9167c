#pragma once

#include <QStringList>

namespace vx::ui {

// The filter list of the "Select Photo(s)" dialog: "Common Photo Formats", "All Files" and one
// entry per format of the photo formats table, in Qt's "Label (*.a *.b)" form. Only decides what
// the dialog shows; what is added is decided by isSupportedPhoto, which reads the same table.
QStringList setPhotoDialogFilter();

// Turns a "label|patterns|label|patterns..." filter text into Qt's filter entries: the label,
// with the patterns (split at ";" and trimmed) in parentheses in place of any it ends with.
QStringList qtDialogFilters(const QString& pipeSeparated);

} // namespace vx::ui
