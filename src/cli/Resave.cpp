#include "cli/Resave.h"

#include "core/batch/Job.h"
#include "core/persist/AppFolders.h"
#include "core/persist/ProjectFile.h"

namespace vx::cli {

QString resaveUsage() {
    return QStringLiteral(
        "  vellumix-batch --resave IN.vlmx OUT.vlmx\n"
        "      Load the project IN as the program opens it and save the job to OUT.\n"
        "      Exit 0 when saved; 2 when IN cannot be loaded completely (the message names\n"
        "      the first key that could not be applied) and nothing is written; 1 when OUT\n"
        "      cannot be written.\n");
}

int runResave(const QStringList& args, QTextStream& out, QTextStream& err) {
    Q_UNUSED(out);
    if (args.size() != 2) {
        err << "vellumix-batch: --resave needs two arguments: IN.vlmx OUT.vlmx\n";
        return 2;
    }
    const QString& in = args[0];
    const QString& outPath = args[1];

    // The state of a freshly started program, as when a project is named on its command line.
    Job job;
    job.settings = JobSettings::programStart(defaultOutputFolder());

    const ProjectLoadResult loaded = openProject(job, in);
    if (!loaded.complete()) {
        err << "vellumix-batch: " << loaded.describe(in) << '\n';
        return 2;
    }
    if (loaded.photosSkipped > 0)
        err << "vellumix-batch: " << in << ": " << loaded.photosSkipped
            << " photo(s) not found, left out\n";

    const ProjectSaveResult saved = SaveProject(job, outPath);
    if (!saved) {
        err << "vellumix-batch: cannot write " << outPath << ": " << saved.error << '\n';
        return 1;
    }
    return 0;
}

} // namespace vx::cli
