#include "core/batch/OverwriteDecision.h"

namespace vx {

namespace {
const QString yesAll = QStringLiteral("Yes All");
const QString skipAll = QStringLiteral("Skip All");
} // namespace

QString overwriteResponseText(OverwriteAnswer answer) {
    switch (answer) {
    case OverwriteAnswer::Yes:
        return QStringLiteral("Yes");
    case OverwriteAnswer::YesAll:
        return yesAll;
    case OverwriteAnswer::Skip:
        return QStringLiteral("Skip");
    case OverwriteAnswer::SkipAll:
        return skipAll;
    case OverwriteAnswer::Abort:
        return QStringLiteral("Abort");
    }
    return QString();
}

OverwriteDecision::Verdict OverwriteDecision::act(OverwriteAnswer answer) {
    switch (answer) {
    case OverwriteAnswer::Yes:
        strOverwriteResponse.clear();
        return {true, false};
    case OverwriteAnswer::YesAll:
        strOverwriteResponse = yesAll;
        return {true, false};
    case OverwriteAnswer::Skip:
        strOverwriteResponse.clear();
        return {false, false};
    case OverwriteAnswer::SkipAll:
        strOverwriteResponse = skipAll;
        return {false, false};
    case OverwriteAnswer::Abort:
        strOverwriteResponse.clear();
        return {false, true};
    }
    return {false, false};
}

OverwriteDecision::Verdict OverwriteDecision::decide(int page,
                                                     const std::function<bool()>& outputExists,
                                                     const std::function<OverwriteAnswer()>& ask) {
    if (page == 0) {
        if (!prompt || !outputExists())
            return {true, false};
        if (!strOverwriteResponse.isEmpty())
            return {strOverwriteResponse != skipAll, false};
        return act(ask());
    }

    // Later pages of a single document follow the first page's answer without asking.
    if (singleDocument && page >= 2) {
        const bool skip = strPageResponse == QStringLiteral("Skip") || strPageResponse == skipAll ||
                          strPageResponse == QStringLiteral("Abort");
        return {!skip, false};
    }
    if (!prompt || !outputExists())
        return {true, false};
    if (strOverwriteResponse == skipAll) {
        strPageResponse = skipAll;
        return {false, false};
    }
    if (strOverwriteResponse == yesAll)
        return {true, false};
    const OverwriteAnswer answer = ask();
    strPageResponse = overwriteResponseText(answer);
    return act(answer);
}

} // namespace vx
