// Pages in flight at once change nothing a user can see: the same files with the same bytes and
// names, the same questions, statuses, counters and lines as a run one page at a time.

#include "BatchFixtures.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace vx;
using namespace vx::test;

namespace {

// What a run left behind and said.
struct Outcome {
    QStringList events;
    QStringList questions;
    QStringList words;
    std::map<QString, QByteArray> files; // every file in the output folder, by name
    bool cancelled = false;
    int written = 0, skipped = 0, failed = 0;

    // The defaulted equality compares every field, so two runs match only when all lists, files,
    // flags and counters agree.
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct SchedulerCase {
    const char* name;
    // Shapes the job and the recorder; `run` is the running BatchRun while the run lasts.
    std::function<void(Job&, Recorder&, BatchRun*& run)> shape;
    std::map<QString, QByteArray> existing; // outputs in place before the run
    // Zero leaves setMemoryBudget uncalled, so the run keeps its own budget.
    std::uint64_t memoryBudget = 0;         // 0: the default
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SchedulerCase& c, std::ostream* os) {
    *os << c.name;
}

class SchedulerTest : public BatchFolderTest, public testing::WithParamInterface<SchedulerCase> {
protected:
    void SetUp() override {
        BatchFolderTest::SetUp();
        // Twelve sources p01 to p12, each of a different size (p01 is 103 x 67, p12 is 246 x 144),
        // so outputs can't match by chance; p06 is not an image, so every run has exactly one
        // failure.
        for (int i = 1; i <= 12; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar('0'));
            if (i == 6)
                writeBytes(in(name), "not a photo, in the middle of the list");
            else
                writePhoto(in(name), 90 + 13 * i, 60 + 7 * i);
            sources.append(in(name));
        }
    }

    // Each call empties and recreates the output folder, then places the case's existing files, so
    // the one-job and many-job runs start from the same state.
    Outcome runWith(int jobs) {
        QDir(out()).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(out()));
        for (const auto& [name, bytes] : GetParam().existing)
            writeBytes(out(name), bytes);

        Job job = jobOf(sources, out());
        // Every case renames with a counter and resizes to 80 x 50 on top of whatever its shape
        // adds.
        job.settings.cboRename = 1;
        job.settings.txtCustomName = QStringLiteral("shot [Counter]");
        job.settings.cboResize = 1;
        job.settings.txtCustomWidth = QStringLiteral("80");
        job.settings.txtCustomHeight = QStringLiteral("50");
        Recorder rec;
        BatchRun* running = nullptr;
        // Shape runs before BatchRun is constructed, so its edits to the job are part of the job
        // the run gets.
        GetParam().shape(job, rec, running);

        BatchRun run(job);
        run.setJobs(jobs);
        if (GetParam().memoryBudget != 0)
            run.setMemoryBudget(GetParam().memoryBudget);
        run.setObserver(&rec);
        run.setOverwriteAnswerer(&rec);
        // Set only after the observer and answerer are in place, and cleared after wait, so the
        // cancelling lambda acts only while the run is live.
        running = &run;
        run.start();
        run.wait();
        running = nullptr;

        Outcome o;
        o.events = rec.events;
        o.questions = rec.questions;
        o.words = words(run.job());
        for (const QString& name : filesIn(out()))
            o.files[name] = readBytes(out(name));
        const BatchSummary s = run.summary();
        o.cancelled = s.cancelled;
        o.written = s.written;
        o.skipped = s.skipped;
        o.failed = s.failed;
        return o;
    }

    QStringList sources;
};

// Two jobs hand out up to four photos, four up to eight: most of the list is encoded ahead.
TEST_P(SchedulerTest, TwoOrFourInFlightLeaveWhatOneAtATimeLeaves) {
    // The one-job run is the reference every many-job run is compared with.
    const Outcome one = runWith(1);
    EXPECT_EQ(one.failed, 1); // the unreadable photo fails
    // Only the case that cancels itself should report a cancelled run.
    EXPECT_EQ(one.cancelled, std::string(GetParam().name) == "CancelledInTheMiddle");
    for (const int jobs : {2, 4}) {
        SCOPED_TRACE(jobs);
        const Outcome many = runWith(jobs);
        EXPECT_EQ(many.events, one.events);
        EXPECT_EQ(many.questions, one.questions);
        EXPECT_EQ(many.words, one.words);
        EXPECT_EQ(many.cancelled, one.cancelled);
        EXPECT_EQ(std::make_tuple(many.written, many.skipped, many.failed),
                  std::make_tuple(one.written, one.skipped, one.failed));
        QStringList oneNames, manyNames;
        for (const auto& [name, bytes] : one.files)
            oneNames.append(name);
        for (const auto& [name, bytes] : many.files)
            manyNames.append(name);
        // Names come from the sorted map, so any extra or missing file, a leftover temporary
        // included, makes the lists differ.
        EXPECT_EQ(manyNames, oneNames); // no temporary file left either
        for (const auto& [name, bytes] : one.files)
            EXPECT_TRUE(many.files.count(name) && many.files.at(name) == bytes)
                << name.toStdString();
    }
}

// Content of the outputs placed before a run: a file still holding these bytes afterwards was not
// overwritten.
const QByteArray old = "an older file of that name";

INSTANTIATE_TEST_SUITE_P(
    Runs, SchedulerTest,
    testing::Values(
        SchedulerCase{"ResizedWithCounters", [](Job&, Recorder&, BatchRun*&) {}, {}},
        // Every photo alone in flight: each is over the budget.
        SchedulerCase{"WithinATinyMemoryBudget", [](Job&, Recorder&, BatchRun*&) {}, {}, 1},
        SchedulerCase{"ThroughAFilterChain",
                      [](Job& job, Recorder&, BatchRun*&) {
                          job.filters = {{"Brightness", true, "10"},
                                         {"Contrast", true, "20"},
                                         {"Grayscale", true, ""}};
                      },
                      {}},
        SchedulerCase{
            "AnswersSkipThenYesAll",
            [](Job& job, Recorder& rec, BatchRun*&) {
                job.settings.chkOverwrite = true;
                // The scripted answers are given in turn to the overwrite questions raised by the
                // five existing outputs below.
                rec.script = {OverwriteAnswer::Skip, OverwriteAnswer::Yes, OverwriteAnswer::YesAll};
            },
            {{"shot 2.jpg", old},
             {"shot 3.jpg", old},
             {"shot 5.jpg", old},
             {"shot 8.jpg", old},
             {"shot 11.jpg", old}}},
        SchedulerCase{"CancelledInTheMiddle",
                      [](Job&, Recorder& rec, BatchRun*& run) {
                          rec.onEvent = [&run](const QString& e) {
                              // Cancels when page 7 reports reaching 100 %, so later photos are
                              // left undone in every run.
                              if (e == "page 7 0 100 %" && run)
                                  run->cancel();
                          };
                      },
                      {}},
        SchedulerCase{
            "WithASingleTiffDocument",
            [](Job& job, Recorder&, BatchRun*&) {
                // Writes a three-page TIFF beside the sources and inserts it at index 4, after the
                // fourth photo, so a multi-page source sits among single photos.
                writeTiffPages(QFileInfo(job.photos[3].sourcePath()).absolutePath() + "/doc.tif", 3,
                               50, 40);
                job.photos.insert(
                    4, PhotoItem::fromPath(QFileInfo(job.photos[3].sourcePath()).absolutePath() +
                                           "/doc.tif"));
                job.settings.cboPhotoFormat = 8;
                job.settings.chkTIFFSingle = true;
            },
            {}}),
    [](const testing::TestParamInfo<SchedulerCase>& info) { return std::string(info.param.name); });

} // namespace
