#include "cli/BatchCommand.h"

#include "core/batch/BatchRun.h"
#include "core/batch/OutputFolder.h"
#include "core/persist/AppFolders.h"
#include "core/persist/ProjectFile.h"

#include <QLoggingCategory>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace vx::cli {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted = true;
}

enum class OnExists { Ask, Replace, Skip, Abort };

// Prints the lines of a run: one per photo or page as it ends, failures with their reason, and
// a progress bar on standard error when that is a terminal.
class LinePrinter : public BatchObserver {
public:
    LinePrinter(QTextStream& out, QTextStream& err, bool quiet, bool bar)
        : out(out), err(err), quiet(quiet), bar(bar) {}

    void pageFinished(const PageResult& r) override {
        std::lock_guard lock(m);
        clearBar();
        const bool failed = r.outcome == PageOutcome::Failed;
        if (!quiet || failed) {
            out << r.word << '\t' << r.sourcePath << '\t' << r.outputPath << '\n';
            out.flush();
        }
        if (failed) {
            err << "vellumix-batch: " << r.sourcePath;
            if (r.page > 0)
                err << " (page " << r.page << ')';
            err << ": " << (r.reason.isEmpty() ? QStringLiteral("cannot be read") : r.reason)
                << '\n';
            err.flush();
        }
        drawBar();
    }

    void progressChanged(const BatchProgress& p) override {
        std::lock_guard lock(m);
        progress = p;
        drawBar();
    }

    void runFinished(const BatchSummary&) override {
        std::lock_guard lock(m);
        clearBar();
        bar = false;
    }

    // Around a question on the terminal.
    void pauseBar() {
        std::lock_guard lock(m);
        clearBar();
    }

private:
    void clearBar() {
        if (bar && shown) {
            err << "\r\033[K";
            err.flush();
            shown = false;
        }
    }
    void drawBar() {
        if (!bar || progress.maximum <= 0)
            return;
        constexpr int width = 30;
        const int filled = progress.value * width / progress.maximum;
        err << "\r[" << QString(filled, u'#') << QString(width - filled, u' ') << "] "
            << progress.lblPercentage << "  " << progress.lblTotalProcess;
        err.flush();
        shown = true;
    }

    QTextStream& out;
    QTextStream& err;
    bool quiet;
    bool bar;
    bool shown = false;
    BatchProgress progress;
    std::mutex m;
};

// Answers the overwrite question from the --on-exists choice, or asks on the terminal.
class TerminalAnswerer : public OverwriteAnswerer {
public:
    TerminalAnswerer(OnExists mode, QTextStream& err, LinePrinter& printer)
        : mode(mode), err(err), printer(printer) {}

    bool aborted = false;

    void askOverwrite(const OverwriteQuestion& q, OverwriteReply reply) override {
        switch (mode) {
        case OnExists::Replace:
            reply(OverwriteAnswer::Yes);
            return;
        case OnExists::Skip:
            reply(OverwriteAnswer::Skip);
            return;
        case OnExists::Abort:
            aborted = true;
            reply(OverwriteAnswer::Abort);
            return;
        case OnExists::Ask:
            break;
        }
        printer.pauseBar();
        const OverwriteAnswer a = prompt(q);
        if (a == OverwriteAnswer::Abort)
            aborted = true;
        reply(a);
    }

private:
    OverwriteAnswer prompt(const OverwriteQuestion& q) {
        QString message = q.message;
        message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        err << message << '\n';
        for (;;) {
            err << "[y] Yes  [a] Yes to All  [s] Skip  [k] Skip All  [x] Abort: ";
            err.flush();
            std::string line;
            if (!readLine(line)) {
                err << '\n';
                return OverwriteAnswer::Abort; // no one left to answer, or Ctrl-C
            }
            const QString answer = QString::fromStdString(line).trimmed().toLower();
            if (answer == QLatin1String("y") || answer == QLatin1String("yes"))
                return OverwriteAnswer::Yes;
            if (answer == QLatin1String("a") || answer == QLatin1String("yes to all"))
                return OverwriteAnswer::YesAll;
            if (answer == QLatin1String("s") || answer == QLatin1String("skip"))
                return OverwriteAnswer::Skip;
            if (answer == QLatin1String("k") || answer == QLatin1String("skip all"))
                return OverwriteAnswer::SkipAll;
            if (answer == QLatin1String("x") || answer == QLatin1String("abort"))
                return OverwriteAnswer::Abort;
        }
    }

    // One line of standard input; false at its end or when Ctrl-C was pressed meanwhile.
    static bool readLine(std::string& line) {
        line.clear();
        for (;;) {
            if (interrupted)
                return false;
            pollfd p{STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&p, 1, 200);
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready <= 0)
                continue;
            char c = 0;
            const ssize_t got = ::read(STDIN_FILENO, &c, 1);
            if (got <= 0)
                return !line.empty();
            if (c == '\n')
                return true;
            line.push_back(c);
        }
    }

    OnExists mode;
    QTextStream& err;
    LinePrinter& printer;
};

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
    std::optional<OnExists> onExists;
    bool quiet = false;
    QString project;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--on-exists="))) {
            const QString v = arg.mid(12);
            if (v == QLatin1String("ask"))
                onExists = OnExists::Ask;
            else if (v == QLatin1String("replace"))
                onExists = OnExists::Replace;
            else if (v == QLatin1String("skip"))
                onExists = OnExists::Skip;
            else if (v == QLatin1String("abort"))
                onExists = OnExists::Abort;
            else {
                err << "vellumix-batch: --on-exists takes ask, replace, skip or abort, not " << v
                    << '\n';
                return 2;
            }
        } else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q")) {
            quiet = true;
        } else if (arg.startsWith(QLatin1String("-")) && arg.size() > 1) {
            err << "vellumix-batch: unknown option " << arg << '\n';
            return 2;
        } else if (project.isEmpty()) {
            project = arg;
        } else {
            err << "vellumix-batch: one project at a time, not also " << arg << '\n';
            return 2;
        }
    }
    if (project.size() >= 2 && project.startsWith(u'"') && project.endsWith(u'"'))
        project = project.mid(1, project.size() - 2);
    if (project.isEmpty() || !project.endsWith(QLatin1String(".vlmx"), Qt::CaseInsensitive)) {
        err << "vellumix-batch: name a project file ending in .vlmx\n";
        return 2;
    }

    // libvips' own warnings ("error in tile ...") would interleave with the lines; a failure is
    // reported on its own line with its reason instead.
    if (!qEnvironmentVariableIsSet("VIPS_WARNING"))
        qputenv("VIPS_WARNING", "1");
    // The engine's warnings repeat what the lines below print for each failure.
    QLoggingCategory::setFilterRules(
        QStringLiteral("vellumix.*.debug=false\nvellumix.batch.warning=false"));

    Job job;
    job.settings = JobSettings::programStart(defaultOutputFolder());
    const ProjectLoadResult loaded = openProject(job, project);
    if (!loaded.complete()) {
        err << "vellumix-batch: " << loaded.describe(project) << '\n';
        return 2;
    }
    if (loaded.photosSkipped > 0)
        err << "vellumix-batch: " << project << ": " << loaded.photosSkipped
            << " photo(s) not found, left out\n";
    if (job.photos.isEmpty()) {
        err << "vellumix-batch: " << project << ": Please add photo for processing!\n";
        return 2;
    }
    // As the Process command does before the batch window opens; a failure is said and the run
    // goes on (outputs beside their sources need no output folder).
    QString folderError;
    if (!createOutputFolder(job.settings.txtOutputFolder, &folderError))
        err << "vellumix-batch: " << folderError << '\n';

    const OnExists mode =
        onExists.value_or(::isatty(STDIN_FILENO) ? OnExists::Ask : OnExists::Skip);
    LinePrinter printer(out, err, quiet, ::isatty(STDERR_FILENO) != 0);
    TerminalAnswerer answerer(mode, err, printer);

    interrupted = false;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    BatchRun run(job);
    run.setObserver(&printer);
    run.setOverwriteAnswerer(&answerer);
    run.start();
    while (!run.isFinished()) {
        if (interrupted)
            run.cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.wait();
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);

    const BatchSummary summary = run.summary();
    out << (summary.cancelled ? "Status: Cancelled." : "Status: Completed.") << ' '
        << summary.written << " written, " << summary.skipped << " skipped, " << summary.failed
        << " failed.\n";
    out.flush();
    if (summary.cancelled)
        return 3;
    return summary.failed > 0 ? 1 : 0;
}

} // namespace vx::cli
