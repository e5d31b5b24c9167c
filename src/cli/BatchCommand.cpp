/*
 * Turns the vellumix-batch command line into one run of a saved project's job, with no windows.
 * parseArguments reads and cross-checks the options; loadJob opens the project; runBatch then
 * either prints a plan, hands the job to watchFolder, or runs it once through runJob (optionally
 * only one shard's rows). runJob joins the line printer, the optional report and a waker as
 * observers of a BatchRun, and waits on the interrupt flag until the run ends. The exit code comes
 * from reportSummary, or is 2 when the arguments, the project or the report fail first.
 */
#include "cli/BatchCommand.h"

#include "cli/Interrupt.h"
#include "cli/LinePrinter.h"
#include "cli/PlanPrinter.h"
#include "cli/TerminalAnswerer.h"
#include "cli/WatchCommand.h"
#include "core/batch/BatchReport.h"
#include "core/batch/BatchRun.h"
#include "core/batch/OutputFolder.h"
#include "core/persist/AppFolders.h"
#include "core/persist/ProjectFile.h"

#include <QLoggingCategory>
#include <optional>
#include <unistd.h>

namespace vx::cli {

namespace {

// Returned when parseArguments or loadJob gives nothing, or when the report file cannot be opened.
constexpr int exitBadArguments = 2;
// The report is what the user relies on afterwards: a run whose report could not be written
// stops and ends as an error too.
constexpr int exitReportNotWritten = 2;

// Parsed options with their defaults, filled in one pass by parseArguments and then checked as a
// whole.
struct BatchArguments {
    std::optional<OnExists> onExists; // none: ask on a terminal, otherwise skip
    bool quiet = false;
    int jobs = 0;           // pages in flight; 0: one per core
    bool plan = false;      // --plan: print what would be written, write nothing
    QString report;         // --report=FILE
    QString shardValue;     // --shard=K/N or /N
    QString shardIndexFrom; // --shard-index-from=VAR
    Shard shard;
    QString watch; // --watch=FOLDER
    bool watchSubfolders = false;
    int watchSettleMs = 1000; // --watch-settle=MS
    QString project;
};

// Exact, case-sensitive match: "replace" gives OnExists::Replace, but "Replace" or "" gives
// nullopt, which the caller reports as a bad --on-exists value.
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
    // Each option overwrites its field, so a repeated option keeps its last value, e.g. "--jobs=2
    // --jobs=4" runs with 4.
    BatchArguments a;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--on-exists="))) {
            // 12 is the length of "--on-exists=", so only the value after the '=' is kept; the
            // other mid() offsets below are likewise the lengths of their prefixes.
            const QString v = arg.mid(12);
            a.onExists = onExistsByName(v);
            if (!a.onExists) {
                err << "vellumix-batch: --on-exists takes ask, replace, skip or abort, not " << v
                    << '\n';
                return std::nullopt;
            }
        } else if (arg.startsWith(QLatin1String("--jobs="))) {
            bool ok = false;
            a.jobs = arg.mid(7).toInt(&ok);
            // A value that is not a number, or 0 or less, is rejected, so the 0 default ("one per
            // core") can only come from leaving --jobs out.
            if (!ok || a.jobs < 1) {
                err << "vellumix-batch: --jobs takes a whole number from 1, not " << arg.mid(7)
                    << '\n';
                return std::nullopt;
            }
        } else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q")) {
            a.quiet = true;
        } else if (arg == QLatin1String("--plan")) {
            a.plan = true;
        } else if (arg.startsWith(QLatin1String("--report="))) {
            a.report = arg.mid(9);
            if (a.report.isEmpty()) {
                err << "vellumix-batch: --report names a file (.csv or .jsonl)\n";
                return std::nullopt;
            }
        } else if (arg.startsWith(QLatin1String("--shard="))) {
            a.shardValue = arg.mid(8);
        } else if (arg.startsWith(QLatin1String("--shard-index-from="))) {
            a.shardIndexFrom = arg.mid(19);
        } else if (arg.startsWith(QLatin1String("--watch="))) {
            a.watch = arg.mid(8);
            if (a.watch.isEmpty()) {
                err << "vellumix-batch: --watch names a folder\n";
                return std::nullopt;
            }
        } else if (arg == QLatin1String("--watch-subfolders")) {
            a.watchSubfolders = true;
        } else if (arg.startsWith(QLatin1String("--watch-settle="))) {
            bool ok = false;
            a.watchSettleMs = arg.mid(15).toInt(&ok);
            // Zero is allowed: a written file then counts as settled at the first check after its
            // close.
            if (!ok || a.watchSettleMs < 0) {
                err << "vellumix-batch: --watch-settle takes milliseconds, not " << arg.mid(15)
                    << '\n';
                return std::nullopt;
            }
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
    // These cross-checks run only after every argument has been read, so the order of options on
    // the command line does not matter.
    if (a.watch.isEmpty() && a.watchSubfolders) {
        err << "vellumix-batch: --watch-subfolders goes with --watch=FOLDER\n";
        return std::nullopt;
    }
    // A watch runs as one long run on one machine: no slices of it, and nothing to plan.
    if (!a.watch.isEmpty() && (a.plan || !a.shardValue.isEmpty())) {
        err << "vellumix-batch: --watch does not go with --plan or --shard\n";
        return std::nullopt;
    }
    if (!a.shardIndexFrom.isEmpty() && a.shardValue.isEmpty()) {
        err << "vellumix-batch: --shard-index-from goes with --shard=/N\n";
        return std::nullopt;
    }
    // Only a given --shard value is parsed, together with the environment-variable name, if any;
    // without one, a.shard keeps its default value.
    if (!a.shardValue.isEmpty()) {
        QString why;
        const std::optional<Shard> shard = parseShard(a.shardValue, a.shardIndexFrom, &why);
        if (!shard) {
            err << "vellumix-batch: " << why << '\n';
            return std::nullopt;
        }
        a.shard = *shard;
    }
    // Strips one pair of surrounding double quotes, e.g. "\"job.vlmx\"" becomes job.vlmx; the size
    // check keeps a lone '"' from being cut to nothing and passing as quoted.
    if (a.project.size() >= 2 && a.project.startsWith(u'"') && a.project.endsWith(u'"'))
        a.project = a.project.mid(1, a.project.size() - 2);
    // The extension is compared without regard to case, so JOB.VLMX is accepted.
    if (a.project.isEmpty() || !a.project.endsWith(QLatin1String(".vlmx"), Qt::CaseInsensitive)) {
        err << "vellumix-batch: name a project file ending in .vlmx\n";
        return std::nullopt;
    }
    return a;
}

// The project's job, ready to run, or nothing after saying why it cannot run. The output
// folder is made as the Process command makes it; a failure is said and the run goes on
// (outputs beside their sources need no output folder).
std::optional<Job> loadJob(const QString& project, bool makeFolder, bool watching,
                           QTextStream& err) {
    // Settings start from the program's defaults with the default output folder; openProject then
    // fills in what the project file holds.
    Job job;
    job.settings = JobSettings::programStart(defaultOutputFolder());
    const ProjectLoadResult loaded = openProject(job, project);
    if (!loaded.complete()) {
        err << "vellumix-batch: " << loaded.describe(project) << '\n';
        return std::nullopt;
    }
    // Missing photos do not stop the run: the count goes to standard error and the job runs with
    // the photos that remain.
    if (loaded.photosSkipped > 0)
        err << "vellumix-batch: " << project << ": " << loaded.photosSkipped
            << " photo(s) not found, left out\n";
    // A watch may start with no photos of its own, because the watched folder supplies them later.
    if (job.photos.isEmpty() && !watching) {
        err << "vellumix-batch: " << project << ": Please add photo for processing!\n";
        return std::nullopt;
    }
    QString folderError;
    // A folder that cannot be made is reported, but the job is still returned.
    if (makeFolder && !createOutputFolder(job.settings.txtOutputFolder, &folderError))
        err << "vellumix-batch: " << folderError << '\n';
    return job;
}

// Wakes the command line's wait when the run has ended.
struct RunEndWaker : BatchObserver {
    // Without this wake-up, the loop in runJob would not look at isFinished again until an
    // interrupt or its next wake-up.
    void runFinished(const BatchSummary&) override { wakeInterruptWait(); }
};

// Runs the job on the engine's worker, Ctrl-C acting as Cancel, and returns its counts.
// `rows` marks the rows to process (empty: all); `keptRoot`, when given, is the folder "Keep
// subfolders" measures from. The caller holds the InterruptGuard.
BatchSummary runJob(const Job& job, int jobs, const std::vector<bool>& rows, LinePrinter& printer,
                    TerminalAnswerer& answerer, BatchReport* report, const QString& keptRoot = {}) {
    // The observers are added in this order: the printer first, then the report, then the waker.
    BatchRun run(job);
    run.setJobs(jobs);
    ObserverList observers;
    observers.add(&printer);
    if (report)
        observers.add(report);
    RunEndWaker waker;
    observers.add(&waker);
    run.setObserver(&observers);
    // An empty vector selects every row; BatchRun receives it unchanged.
    run.setRows(rows);
    if (!keptRoot.isEmpty())
        run.setKeptFoldersRoot(keptRoot);
    run.setOverwriteAnswerer(&answerer);
    // The lambda holds a reference to the local run, so the report can cancel it only while runJob
    // is still running; the run is cancelled, for example, when a record cannot be written.
    if (report)
        report->setFailureAction([&run] { run.cancel(); });
    run.start();
    // Sleeps until Ctrl-C or the run's end, so the waiting costs nothing per photo.
    while (!run.isFinished()) {
        // A true result means Ctrl-C or SIGTERM arrived; the run is cancelled, and the loop keeps
        // waiting until the worker actually stops.
        if (waitForInterrupt())
            run.cancel();
    }
    // Called once isFinished holds, before the summary is read.
    run.wait();
    const BatchSummary summary = run.summary();
    // A cancelled run still accounts for every photo of its slice.
    if (report && summary.cancelled)
        report->addUnreached(job.photos, rows);
    return summary;
}

// What the run would do with an existing output: the job's own choice when it does not prompt,
// else the --on-exists answer.
ExistingOutput existingOutputFor(const Job& job, OnExists mode) {
    // A job that does not prompt before replacing always replaces, whatever --on-exists says.
    if (!job.settings.chkOverwrite)
        return ExistingOutput::Replaced;
    switch (mode) {
    case OnExists::Ask:
        return ExistingOutput::Asked;
    case OnExists::Replace:
        return ExistingOutput::Replaced;
    case OnExists::Skip:
        return ExistingOutput::Skipped;
    case OnExists::Abort:
        return ExistingOutput::Aborts;
    }
    // Reached only for a mode value outside the four cases above.
    return ExistingOutput::Asked;
}

// The summary line is flushed before the exit code is chosen, so it is printed even when the
// caller then reports a report error.
int reportSummary(const BatchSummary& summary, QTextStream& out) {
    out << LinePrinter::summaryLine(summary) << '\n';
    out.flush();
    // Cancelled takes precedence: a cancelled run with failed pages still exits 3, not 1.
    if (summary.cancelled)
        return 3;
    return summary.failed > 0 ? 1 : 0;
}

} // namespace

// Text printed for --help; the exit codes and options it lists are those that parseArguments and
// runBatch apply.
QString batchUsage() {
    return QStringLiteral(
        "  vellumix-batch [--on-exists=ask|replace|skip|abort] [--jobs=N] [--quiet] [--plan]\n"
        "                 [--report=FILE] [--shard=K/N | --shard-index-from=VAR --shard=/N]\n"
        "                 PROJECT.vlmx\n"
        "      Run the saved job without windows, as the batch window would: every photo,\n"
        "      every page of multi-page TIFF, GIF and PDF sources, named, resized and written\n"
        "      with the project's settings. Photos of the project that no longer exist are\n"
        "      left out; a project that cannot be loaded completely is not run at all.\n"
        "      --on-exists  what to do when the project prompts before replacing files and an\n"
        "                   output exists: ask (the question of the overwrite window: Yes,\n"
        "                   Yes to All, Skip, Skip All, Abort), replace, skip, or abort the run.\n"
        "                   Default: ask when standard input is a terminal, otherwise skip.\n"
        "      --jobs=N     pages read, filtered and encoded at once (default: one per\n"
        "                   processor core; 1: one after another). Outputs are still written\n"
        "                   in the project's order, so names, counters, questions and lines\n"
        "                   are the same whatever N is.\n"
        "      --quiet      print only failed and cancelled photos, warnings and the final\n"
        "                   line.\n"
        "      Prints one line per photo or page as it ends: the status (\"100 %\", \"skip\",\n"
        "      \"fail\" or \"cancelled\"), a tab, the source path, a tab, the output path; the\n"
        "      reason of a failure goes to standard error. The final line is \"Status:\n"
        "      Completed.\" or \"Status: Cancelled.\" with the number of pages written, skipped,\n"
        "      failed and cancelled (left unwritten by a cancel). A progress bar shows on\n"
        "      standard error when it is a terminal.\n"
        "      Ctrl-C acts as Cancel: a running filter stops within about a second, and the\n"
        "      photo in progress, unless its whole filter chain was done, is not written: it is\n"
        "      \"cancelled\" (in the report too) and every file it would have replaced is kept.\n"
        "      Photos written before stay. A single multi-page document being built is\n"
        "      completed, unless the cancel stopped one of its filters: then nothing of it is\n"
        "      written and its pages are cancelled. No half-written or temporary file is left.\n"
        "      The output folder is created when missing.\n"
        "      Warnings: a photo written without all its filter chain asked for (its\n"
        "      watermark image file is missing or unreadable, a stamp's font is not installed)\n"
        "      is still \"100 %\", and \"vellumix-batch: SOURCE: warning: ...\" on standard\n"
        "      error names the missing file, or the font and the one drawn instead; the report\n"
        "      gives the same text as its reason.\n"
        "      Exit 0 completed without failures; 1 completed with at least one \"fail\";\n"
        "      2 bad arguments or project, or a report that could not be written (a full\n"
        "      disk: the run stops, and the error names the report file); 3 cancelled or\n"
        "      aborted.\n"
        "      --plan       write nothing; print one line per output the run would write:\n"
        "                   source, page, output path and marks, separated by tabs. Marks:\n"
        "                   \"exists (replaced|asked|skipped|aborts the run)\" as --on-exists\n"
        "                   and the project decide, \"same output as ...\" (an earlier page of\n"
        "                   the run writes that path), \"replaces its source\", \"cannot open:\n"
        "                   ...\", and the filter chain's warnings (\"watermark image not\n"
        "                   found: ...\", \"font ... is not installed: drawn in ...\").\n"
        "                   Exit 0 when nothing is marked, 1 otherwise.\n"
        "      --report=FILE  one record per photo or page as it is decided, flushed at once:\n"
        "                   source, page, output, outcome (written, skipped, failed,\n"
        "                   cancelled), reason (of a failure, or a written page's warnings),\n"
        "                   output bytes, input and output width and\n"
        "                   height, milliseconds. CSV for a name ending in .csv, otherwise\n"
        "                   JSON Lines (.jsonl).\n"
        "      --shard=K/N  process only the K-th (1..N) of N fixed slices of the job, cut by\n"
        "                   source photo; names, counters and suffixes are those of the whole\n"
        "                   run, so N slices run anywhere write exactly the whole run's files.\n"
        "      --shard-index-from=VAR --shard=/N  the slice's zero-based index is read from\n"
        "                   environment variable VAR (JOB_COMPLETION_INDEX of a Kubernetes\n"
        "                   Indexed Job, SLURM_ARRAY_TASK_ID of a Slurm job array).\n"
        "      --watch=FOLDER  after the project's own photos (it may have none), process\n"
        "                   every photo that appears in FOLDER with the project's settings,\n"
        "                   until Ctrl-C or SIGTERM (exit 0). A photo is taken when it is\n"
        "                   complete: moved or renamed into the folder, or closed after writing\n"
        "                   and unchanged for a moment. Hidden files, files of other kinds and\n"
        "                   files already there when the watch starts are left alone. Counters\n"
        "                   and index suffixes go on as in one long run; --report records each\n"
        "                   photo as it is decided; --on-exists applies. A photo that fails is\n"
        "                   reported and the watch goes on. The output folder may not lie\n"
        "                   inside FOLDER, nor may outputs go beside their sources.\n"
        "      --watch-subfolders  also every folder below FOLDER, new ones included.\n"
        "      --watch-settle=MS  how long a written file must stay unchanged (default 1000).\n");
}

// Checks happen in this order: arguments, project, then the report, so the exit code is 2 whenever
// any of them fails before a photo is processed.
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

    // A watch makes the output folder itself, once it knows the folder is not inside the inbox.
    const bool watching = !a->watch.isEmpty();
    // The output folder is made here only for a plain run: --plan writes nothing, and a watch
    // makes the folder itself.
    const std::optional<Job> job = loadJob(a->project, !a->plan && !watching, watching, err);
    if (!job)
        return exitBadArguments;
    // Without --on-exists, the answer depends on standard input: Ask at a terminal, otherwise
    // Skip, so an unattended run never waits for an answer.
    const OnExists mode =
        a->onExists.value_or(::isatty(STDIN_FILENO) ? OnExists::Ask : OnExists::Skip);
    // The plan returns before the report is handled, so a --report given together with --plan is
    // not opened.
    if (a->plan)
        return printPlan(*job, a->shard, existingOutputFor(*job, mode), out);
    std::optional<BatchReport> report;
    if (!a->report.isEmpty()) {
        report.emplace();
        QString why;
        // A report that cannot be opened stops everything before a single photo is read.
        if (!report->open(a->report, &why)) {
            err << "vellumix-batch: " << why << '\n';
            return exitBadArguments;
        }
        // Its first line did not reach the disk: nothing is run that could not be reported.
        if (report->failed() && !report->close(&why)) {
            err << "vellumix-batch: " << why << '\n';
            return exitReportNotWritten;
        }
    }
    // The progress bar is drawn only when standard error is a terminal.
    LinePrinter printer(out, err, a->quiet, ::isatty(STDERR_FILENO) != 0);
    TerminalAnswerer answerer(mode, err, printer);
    // The guard lives until runBatch returns, so it covers both the watch and the single run.
    const InterruptGuard interrupts; // Ctrl-C and SIGTERM act as Cancel from here on
    // nullptr when there is no report; runJob then adds no report observer and sets no failure
    // action.
    BatchReport* reportTo = report ? &*report : nullptr;
    if (!a->watch.isEmpty()) {
        const WatchOptions watch{a->watch, a->watchSubfolders,
                                 std::chrono::milliseconds(a->watchSettleMs)};
        // The lambda holds its arguments by reference; watchFolder calls it for each batch, with
        // the job grown by the new photos and the rows to process.
        const auto runRows = [&](const Job& grown, const std::vector<bool>& rows,
                                 const QString& keptRoot) {
            return runJob(grown, a->jobs, rows, printer, answerer, reportTo, keptRoot);
        };
        return watchFolder(*job, watch, runRows, out, err);
    }
    // A whole-job shard passes an empty vector, meaning all rows; otherwise rowsOfShard marks only
    // the slice's photos.
    const std::vector<bool> rows =
        a->shard.whole() ? std::vector<bool>() : rowsOfShard(job->photos, a->shard);
    const BatchSummary summary = runJob(*job, a->jobs, rows, printer, answerer, reportTo);
    QString reportError;
    // A report that fails to close overrides the run's own result: the summary line is still
    // printed, but the exit code becomes exitReportNotWritten even after a clean run.
    if (report && !report->close(&reportError)) {
        reportSummary(summary, out);
        err << "vellumix-batch: " << reportError << '\n';
        return exitReportNotWritten;
    }
    return reportSummary(summary, out);
}

} // namespace vx::cli
