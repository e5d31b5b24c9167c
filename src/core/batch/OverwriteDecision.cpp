#include "core/batch/OverwriteDecision.h"

#include "core/common/FileIdentity.h"

#include <QFileInfo>

namespace vx {

bool outputExists(const QString& outputPath, const QString& casedPath) {
    return QFileInfo::exists(outputPath) || QFileInfo::exists(casedPath);
}

bool outputReplacesSource(const QString& outputPath, const QString& casedPath,
                          const QString& sourcePath) {
    const FileIdentity source = FileIdentity::of(sourcePath);
    if (!source.exists())
        return sameFile(outputPath, sourcePath) || sameFile(casedPath, sourcePath);
    const auto leadsToSource = [&source](const QString& output) {
        return QFileInfo::exists(output) && FileIdentity::of(output) == source;
    };
    return leadsToSource(outputPath) || (casedPath != outputPath && leadsToSource(casedPath));
}

OverwriteDecision::Verdict OverwriteDecision::act(OverwriteAnswer answer) {
    const bool remembered = answer == OverwriteAnswer::YesAll || answer == OverwriteAnswer::SkipAll;
    strOverwriteResponse = remembered ? std::optional(answer) : std::nullopt;
    const bool process = answer == OverwriteAnswer::Yes || answer == OverwriteAnswer::YesAll;
    return {process, answer == OverwriteAnswer::Abort};
}

bool OverwriteDecision::skipsExistingUnasked(std::optional<OverwriteAnswer> standing) const {
    if (!prompt)
        return false;
    if (strOverwriteResponse)
        return strOverwriteResponse == OverwriteAnswer::SkipAll;
    return standing == OverwriteAnswer::Skip || standing == OverwriteAnswer::SkipAll;
}

OverwriteDecision::Verdict OverwriteDecision::decide(int page,
                                                     const std::function<bool()>& outputExists,
                                                     const std::function<OverwriteAnswer()>& ask) {
    if (page == 0) {
        if (!prompt || !outputExists())
            return {true, false};
        if (strOverwriteResponse)
            return {*strOverwriteResponse != OverwriteAnswer::SkipAll, false};
        return act(ask());
    }

    // Later pages of a single document follow the first page's answer without asking.
    if (singleDocument && page >= 2) {
        const bool skip = strPageResponse == OverwriteAnswer::Skip ||
                          strPageResponse == OverwriteAnswer::SkipAll ||
                          strPageResponse == OverwriteAnswer::Abort;
        return {!skip, false};
    }
    if (!prompt || !outputExists())
        return {true, false};
    if (strOverwriteResponse == OverwriteAnswer::SkipAll) {
        strPageResponse = OverwriteAnswer::SkipAll;
        return {false, false};
    }
    if (strOverwriteResponse == OverwriteAnswer::YesAll)
        return {true, false};
    const OverwriteAnswer answer = ask();
    strPageResponse = answer;
    return act(answer);
}

} // namespace vx
