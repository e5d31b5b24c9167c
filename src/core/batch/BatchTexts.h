#pragma once

// The texts a batch run shows besides its states: the captions of a photo, the progress
// numbers and the overwrite question.

#include "core/batch/BatchObserver.h"
#include "core/batch/Job.h"

#include <QString>

namespace vx {

// The five captions when photo `path` of the job begins ("Processing Image: x.jpg", ...,
// "Status: Reading image...").
BatchCaptions photoCaptions(const Job& job, const QString& path);

// The progress after `done` of `total` photos: the bar one photo behind, "38 %", "3 / 8".
BatchProgress progressAfter(int done, int total);
// The progress at the end of a run: the bar full, "100 %", "N / N".
BatchProgress finalProgress(int total);

// "Image <outputPath> already exists.\r\nDo you want to overwrite it?"
QString overwriteMessage(const QString& outputPath);

} // namespace vx
