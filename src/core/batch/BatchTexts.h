#pragma once

// The texts a batch run shows besides its states: the progress numbers and the overwrite
// question.

#include "core/batch/BatchObserver.h"

#include <QString>

namespace vx {

// "38 %" after 3 of 8 photos: the share rounded to a whole number, halves upward; "100 %" once
// the run has ended.
QString percentText(const BatchProgress& progress);
// "3 / 8".
QString countText(const BatchProgress& progress);

// "Image <outputPath> already exists.\r\nDo you want to overwrite it?"
QString overwriteMessage(const QString& outputPath);

} // namespace vx
