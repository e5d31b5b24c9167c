#pragma once

#include <QString>

namespace vx {

// [Batch] Jobs in the data folder's settings.ini: how many photos the batch window reads,
// filters and encodes at once. A setting of the program, not of a job: no project carries it,
// and a run reads it when it starts.

inline constexpr int jobsAutomatic = 0; // one per processor core: also a missing key
inline constexpr int jobsMaximum = 64;  // more only costs memory and file handles

// What a stored text means: a whole number from 1, with larger ones taken as jobsMaximum; anything
// else (empty, 0, negative, a fraction, not a number) is jobsAutomatic.
int jobsFromText(const QString& text);

// The setting as read from settingsFolder/settings.ini.
int readJobsSetting(const QString& settingsFolder);

// Stores jobs, brought into 1..jobsMaximum; jobsAutomatic (or less) removes the key, so the file
// only says what differs from the default. False with the reason when the file could not be
// written.
bool writeJobsSetting(const QString& settingsFolder, int jobs, QString* error = nullptr);

// The processor cores that jobsAutomatic means.
int processorCores();

} // namespace vx
