#pragma once

#include "core/batch/Job.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// One output the run would write: a single-page photo (page 0), one page of a multi-page
// source, or a single multi-page document (all pages of its source into one file).
struct PlannedOutput {
    int row = 0;           // 0-based row of the photo list
    int page = 0;          // 0 for a single-page photo, else 1-based
    int pageCount = 0;     // pages of a multi-page source; 0 for a single-page photo
    bool document = false; // every page of the source goes into this one file
    QString sourcePath;
    QString outputPath; // after the upper/lower-case option, as the run leaves it

    // The marks: the output is on disk already; an earlier output of this run has the same
    // path (sameAs is its index in the plan, else -1); the output would replace its own
    // source; the source cannot be opened (openError says why).
    bool exists = false;
    int sameAs = -1;
    bool replacesSource = false;
    bool cannotOpen = false;
    QString openError;
    // What the filter chain warns about on this output (a watermark image missing, a font not
    // installed); it is written all the same.
    QStringList warnings;

    bool marked() const {
        return exists || sameAs >= 0 || replacesSource || cannotOpen || !warnings.isEmpty();
    }
    // The page column: "" for a single-page photo, "2/5" for a page, "1-5" for a document.
    QString pageText() const;
};

// What a run does with an output that exists already, as the plan says it.
enum class ExistingOutput { Replaced, Asked, Skipped, Aborts };

// The plan of a job's run, computed by the run's own naming (counters, index suffixes, page
// suffixes, the case option; current date and time tokens read the clock now). Reads the
// sources' headers; writes nothing.
class BatchPlan {
public:
    // `stopped`, when given, is asked before each photo: a plan that is no longer wanted (its
    // window closed) ends early with the outputs so far.
    static BatchPlan of(const Job& job, const std::function<bool()>& stopped = {});

    const QList<PlannedOutput>& outputs() const { return outputs_; }
    bool anyMarked() const;

    // The marks of one output as words, e.g. "exists (replaced)", "same output as
    // /in/a.jpg page 2", "replaces its source", "cannot open: <reason>", and the chain's
    // warnings ("watermark image not found: <path>", ...).
    QStringList marks(int index, ExistingOutput existing) const;

private:
    QList<PlannedOutput> outputs_;
};

// How the job's own settings treat an existing output when nobody answers differently:
// replaced without a question, or asked about.
ExistingOutput existingOutputOf(const Job& job);
QString existingOutputText(ExistingOutput existing);

} // namespace vx
