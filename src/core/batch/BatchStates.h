#pragma once

// The states of a batch run that people see as words, each an enum with its text in one table
// (BatchStates.cpp). Code decides by the enum; the text is only shown, printed or stored.

#include <QString>

namespace vx {

// How one photo or page ended. Shown in the Status cell: "100 %", "skip", "fail", and
// "cancelled" for a photo whose filters a cancel cut short (nothing of it is written).
enum class PageOutcome { Written, Skipped, Failed, Cancelled };

// The five answers of the overwrite question. As remembered texts: "Yes", "Yes All", "Skip",
// "Skip All", "Abort".
enum class OverwriteAnswer { Yes, YesAll, Skip, SkipAll, Abort };

// The fixed texts of the batch window's status caption lblStatus (the filter chain adds
// "Status: Applying Filter - <name>" of its own).
enum class BatchStatus { Reading, Saving, OpenFailed, Skipped, Completed, Cancelled };

// The batch window's one button: "Cancel" while the run may still go on, "Done" after it ended.
enum class BatchButton { Cancel, Done };

QString outcomeText(PageOutcome outcome);
QString overwriteResponseText(OverwriteAnswer answer);
QString buttonText(BatchButton button);
QString statusText(BatchStatus status);

} // namespace vx
