/*
 * Maps each batch enum to the words people see. There is one constexpr table per enum and one
 * linear lookup shared by the four public functions. Code decides by the enum value, and these
 * functions only produce text to show, print or store.
 */
#include "core/batch/BatchStates.h"

#include <QLatin1StringView>

namespace vx {

namespace {

// One table row pairs an enum value with its Latin-1 text. The lookup returns the first row whose
// state matches, so a duplicated state would hide any later row.
template <typename E> struct Text {
    E state;
    QLatin1StringView text;
};

constexpr Text<PageOutcome> outcomes[] = {
    {PageOutcome::Written, QLatin1StringView("100 %")},
    {PageOutcome::Skipped, QLatin1StringView("skip")},
    {PageOutcome::Failed, QLatin1StringView("fail")},
    {PageOutcome::Cancelled, QLatin1StringView("cancelled")},
};

constexpr Text<OverwriteAnswer> answers[] = {
    {OverwriteAnswer::Yes, QLatin1StringView("Yes")},
    {OverwriteAnswer::YesAll, QLatin1StringView("Yes All")},
    {OverwriteAnswer::Skip, QLatin1StringView("Skip")},
    {OverwriteAnswer::SkipAll, QLatin1StringView("Skip All")},
    {OverwriteAnswer::Abort, QLatin1StringView("Abort")},
};

constexpr Text<BatchButton> buttons[] = {
    {BatchButton::Cancel, QLatin1StringView("Cancel")},
    {BatchButton::Done, QLatin1StringView("Done")},
};

constexpr Text<BatchStatus> statuses[] = {
    {BatchStatus::Reading, QLatin1StringView("Status: Reading image...")},
    {BatchStatus::Saving, QLatin1StringView("Status: Saving image...")},
    {BatchStatus::OpenFailed, QLatin1StringView("Status: Opening image failed...")},
    {BatchStatus::Skipped, QLatin1StringView("Status: Image Processing Skipped...")},
    {BatchStatus::Completed, QLatin1StringView("Status: Completed.")},
    {BatchStatus::Cancelled, QLatin1StringView("Status: Cancelled.")},
};

// Scans the rows in order and returns the first match. An enum value with no row in its table
// gives an empty QString instead of failing.
template <typename E, std::size_t N> QString lookUp(const Text<E> (&table)[N], E state) {
    for (const Text<E>& entry : table) {
        if (entry.state == state)
            return entry.text;
    }
    return {};
}

} // namespace

QString outcomeText(PageOutcome outcome) {
    return lookUp(outcomes, outcome);
}

QString overwriteResponseText(OverwriteAnswer answer) {
    return lookUp(answers, answer);
}

QString buttonText(BatchButton button) {
    return lookUp(buttons, button);
}

QString statusText(BatchStatus status) {
    return lookUp(statuses, status);
}

} // namespace vx
