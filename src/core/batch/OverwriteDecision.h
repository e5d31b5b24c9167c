#pragma once

#include "core/batch/BatchObserver.h"

#include <QString>
#include <functional>
#include <optional>

namespace vx {

// Whether an output is on disk already, as the run and its plan decide it: under its name, or
// under the name the case option gives it (the name the run leaves it under).
bool outputExists(const QString& outputPath, const QString& casedPath);
// Whether writing the output (under either name) would replace the source itself. Asked of
// every photo, so it costs a stat of the source and one of each name: an output name that is
// not on disk cannot lead to a source that is.
bool outputReplacesSource(const QString& outputPath, const QString& casedPath,
                          const QString& sourcePath);

// The overwrite decision of a run: whether a photo or page is processed or skipped when its
// output may already exist, with the answers remembered for the run ("Yes All", "Skip All") and
// for the pages of one single multi-page document.
class OverwriteDecision {
public:
    struct Verdict {
        bool process = true;
        bool abort = false; // "Abort" was answered: the run is cancelled
    };

    // chkOverwrite and the single-document mode of the job.
    OverwriteDecision(bool chkOverwrite, bool singleDocument)
        : prompt(chkOverwrite), singleDocument(singleDocument) {}

    // Page 0 of a single-page photo, or page j >= 1 of a multi-page one. `outputExists` is asked
    // only when it matters; `ask` shows the question and returns the answer.
    Verdict decide(int page, const std::function<bool()>& outputExists,
                   const std::function<OverwriteAnswer()>& ask);

    // Whether a single-page photo whose output exists is skipped without a question: "Skip All"
    // was answered, or every question gets `standing` without anyone being asked.
    bool skipsExistingUnasked(std::optional<OverwriteAnswer> standing) const;

    // A multi-page photo begins: its first page's answer is forgotten.
    void startMultiPagePhoto() { strPageResponse.reset(); }
    // The run ended: the remembered answer is forgotten.
    void endRun() { strOverwriteResponse.reset(); }

    // After a decision only YesAll or SkipAll stay.
    std::optional<OverwriteAnswer> strOverwriteResponse;
    // The answer of page 1 of the current multi-page photo.
    std::optional<OverwriteAnswer> strPageResponse;

private:
    Verdict act(OverwriteAnswer answer);

    bool prompt;
    bool singleDocument;
};

} // namespace vx
