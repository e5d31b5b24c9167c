#include "cli/BatchCommand.h"

#include "cli/Interrupt.h"
#include "cli/LinePrinter.h"
#include "cli/TerminalAnswerer.h"
#include "core/batch/BatchRun.h"
#include "core/batch/OutputFolder.h"
#include "core/persist/AppFolders.h"
#include "core/persist/ProjectFile.h"

#include <QLoggingCategory>
#include <chrono>
#include <optional>
#include <thread>
#include <unistd.h>

namespace vx::cli {

namespace {

constexpr int exitBadArguments = 2;

struct BatchArguments {
    std::optional<OnExists> onExists; // none: ask on a terminal, otherwise skip
    bool quiet = false;
    QString project;
};

std::optional<OnExists> onExistsByName(const QString& name) {
    const std::pair<const char*, OnExists> names[] = {
        {"ask", OnExists::Ask},
        {"replace", OnExists::Replace},
        {"skip", OnExists::Skip},
        {"abort", OnExists::Abort},
    };
    for (const auto& [text, mode] : names) {
        if (name == QLatin1String(text))
            return mode;
    }
    return std::nullopt;
}

// The arguments, or nothing after saying what is wrong with them.
std::optional<BatchArguments> parseArguments(const QStringList& args, QTextStream& err) {
    BatchArguments a;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--on-exists="))) {
            const QString v = arg.mid(12);
            a.onExists = onExistsByName(v);
            if (!a.onExists) {
                err << "vellumix-batch: --on-exists takes ask, replace, skip or abort, not " << v
                    << '\n';
                return std::nullopt;
            }
        } else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q")) {
            a.quiet = true;
        } else if (arg.startsWith(QLatin1String("-")) && arg.size() > 1) {
            err << "vellumix-batch: unknown option " << arg << '\n';
            return std::nullopt;
        } else if (a.project.isEmpty()) {
            a.project = arg;
        } else {
            err << "vellumix-batch: one project at a time, not also " << arg << '\n';
            return std::nullopt;
        }
    }
    if (a.project.size() >= 2 && a.project.startsWith(u'"') && a.project.endsWith(u'"'))
        a.project = a.project.mid(1, a.project.size() - 2);
    if (a.project.isEmpty() || !a.project.endsWith(QLatin1String(".vlmx"), Qt::CaseInsensitive)) {
        err << "vellumix-batch: name a project file ending in .vlmx\n";
        return std::nullopt;
    }
    return a;
}

// The project's job, ready to run, or nothing after saying why it cannot run. The output
// folder is made as the Process command makes it; a failure is said and the run goes on
// (outputs beside their sources need no output folder).
std::optional<Job> loadJob(const QString& project, QTextStream& err) {
    Job job;
    job.settings = JobSettings::programStart(defaultOutputFolder());
    const ProjectLoadResult loaded = openProject(job, project);
    if (!loaded.complete()) {
        err << "vellumix-batch: " << loaded.describe(project) << '\n';
        return std::nullopt;
    }
    if (loaded.photosSkipped > 0)
        err << "vellumix-batch: " << project << ": " << loaded.photosSkipped
            << " photo(s) not found, left out\n";
    if (job.photos.isEmpty()) {
        err << "vellumix-batch: " << project << ": Please add photo for processing!\n";
        return std::nullopt;
    }
    QString folderError;
    if (!createOutputFolder(job.settings.txtOutputFolder, &folderError))
        err << "vellumix-batch: " << folderError << '\n';
    return job;
}

// Runs the job on the engine's worker, Ctrl-C acting as Cancel, and returns its counts.
BatchSummary runJob(const Job& job, LinePrinter& printer, TerminalAnswerer& answerer) {
    const InterruptGuard interrupts;
    BatchRun run(job);
    run.setObserver(&printer);
    run.setOverwriteAnswerer(&answerer);
    run.start();
    while (!run.isFinished()) {
        if (interruptRequested())
            run.cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.wait();
    return run.summary();
}

int reportSummary(const BatchSummary& summary, QTextStream& out) {
    out << (summary.cancelled ? "Status: Cancelled." : "Status: Completed.") << ' '
        << summary.written << " written, " << summary.skipped << " skipped, " << summary.failed
        << " failed.\n";
    out.flush();
    if (summary.cancelled)
        return 3;
    return summary.failed > 0 ? 1 : 0;
}

} // namespace

QString batchUsage() {
    return QStringLiteral(
        "  vellumix-batch [--on-exists=ask|replace|skip|abort] [--quiet] PROJECT.vlmx\n"
        "      Run the saved job without windows, as the batch window would: every photo,\n"
        "      every page of multi-page TIFF, GIF and PDF sources, named, resized and written\n"
        "      with the project's settings. Photos of the project that no longer exist are\n"
        "      left out; a project that cannot be loaded completely is not run at all.\n"
        "      --on-exists  what to do when the project prompts before replacing files and an\n"
        "                   output exists: ask (the question of the overwrite window: Yes,\n"
        "                   Yes to All, Skip, Skip All, Abort), replace, skip, or abort the run.\n"
        "                   Default: ask when standard input is a terminal, otherwise skip.\n"
        "      --quiet      print only failed photos and the final line.\n"
        "      Prints one line per photo or page as it ends: the status (\"100 %\", \"skip\" or\n"
        "      \"fail\"), a tab, the source path, a tab, the output path; the reason of a failure\n"
        "      goes to standard error. The final line is \"Status: Completed.\" or \"Status:\n"
        "      Cancelled.\" with the number of pages written, skipped and failed. A progress\n"
        "      bar shows on standard error when it is a terminal. Ctrl-C acts as Cancel: the\n"
        "      current step ends, a multi-page document being built is completed, and no\n"
        "      half-written file is left. The output folder is created when missing.\n"
        "      Exit 0 completed without failures; 1 completed with at least one \"fail\";\n"
        "      2 bad arguments or project; 3 cancelled or aborted.\n");
}

int runBatch(const QStringList& args, QTextStream& out, QTextStream& err) {
    const std::optional<BatchArguments> a = parseArguments(args, err);
    if (!a)
        return exitBadArguments;

    // libvips' own warnings ("error in tile ...") would interleave with the lines; a failure is
    // reported on its own line with its reason instead.
    if (!qEnvironmentVariableIsSet("VIPS_WARNING"))
        qputenv("VIPS_WARNING", "1");
    // The engine's warnings repeat what the lines below print for each failure.
    QLoggingCategory::setFilterRules(
        QStringLiteral("vellumix.*.debug=false\nvellumix.batch.warning=false"));

    const std::optional<Job> job = loadJob(a->project, err);
    if (!job)
        return exitBadArguments;
    const OnExists mode =
        a->onExists.value_or(::isatty(STDIN_FILENO) ? OnExists::Ask : OnExists::Skip);
    LinePrinter printer(out, err, a->quiet, ::isatty(STDERR_FILENO) != 0);
    TerminalAnswerer answerer(mode, err, printer);
    return reportSummary(runJob(*job, printer, answerer), out);
}

} // namespace vx::cli
