#pragma once

#include <QString>

namespace vx {

// [Batch] Jobs: how many photos the batch window reads, filters and encodes at once. A setting of
// the program, not of a job: no project carries it, and a run reads it when it starts. The user's
// choice is kept in the user's own settings.ini (userSettingsFolder()); the data folder's
// settings.ini, which an installed program's users cannot write, gives the default for all users.

inline constexpr int jobsAutomatic = 0; // one per processor core: also a missing key
inline constexpr int jobsMaximum = 64;  // more only costs memory and file handles

// What a stored text means: a whole number from 1, with larger ones taken as jobsMaximum; anything
// else (empty, 0, negative, a fraction, not a number) is jobsAutomatic.
int jobsFromText(const QString& text);

// The setting in effect: the key of userFolder/settings.ini when it is there at all (whatever its
// value, so a user's "0" beats a default), otherwise that of dataFolder/settings.ini, otherwise
// jobsAutomatic. An empty folder name stands for no file.
int readJobsSetting(const QString& userFolder, const QString& dataFolder);

// Stores jobs in userFolder/settings.ini, creating the folder and the file as needed: brought
// into 1..jobsMaximum, and jobsAutomatic (or less) as "0" rather than a removed key, so that it
// still beats the data folder's default. False with the reason when it could not be written.
bool writeJobsSetting(const QString& userFolder, int jobs, QString* error = nullptr);

// The processor cores that jobsAutomatic means.
int processorCores();

} // namespace vx
