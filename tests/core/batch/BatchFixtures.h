#pragma once

// Photos drawn and written by the real encoders, a recording observer and a scripted answerer
// for the batch run tests.

#include "core/batch/BatchRun.h"
#include "core/batch/Job.h"
#include "support/PdfFixture.h"
#include "support/TempDir.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace vx::test {

// A generated photo saved by extension (.jpg, .png, .bmp ...).
void writePhoto(const QString& path, int width, int height);
// A multi-page TIFF and a multi-frame GIF (multi-page PDFs: support/PdfFixture.h).
void writeTiffPages(const QString& path, int pages, int width, int height);
void writeGifFrames(const QString& path, int frames, int width, int height);
void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

// Width and height of page (1-based) of an output, read back by the imaging layer.
std::pair<int, int> sizeOf(const QString& path, int page = 1);
int pagesOf(const QString& path);
// The frame delays (hundredths) and the loop count of a GIF file, read from its blocks.
std::vector<int> gifDelays(const QString& path);
int gifLoopCount(const QString& path);

// The names in a folder, sorted (hidden files included).
QStringList filesIn(const QString& folder);

// A temporary folder with "in" and "out" below it.
class BatchFolderTest : public TempDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(path("in")));
        ASSERT_TRUE(QDir().mkpath(path("out")));
    }
    QString in(const QString& name) const { return path("in/" + name); }
    QString out(const QString& name = {}) const { return path("out/" + name); }
};

// The Status cell of every row, in order.
QStringList words(const Job& job);

// A job writing JPG into `out`, one row per source.
Job jobOf(const QStringList& sources, const QString& out);

// Everything the run reported, in order, as text lines ("photo 0 a.jpg",
// "status Status: Saving image...", "page 0 1 100 %", "progress 1 / 4", "progress 4 / 4 end",
// ...).
class Recorder : public BatchObserver, public OverwriteAnswerer {
public:
    void runStarted(int n) override { add("start " + QString::number(n)); }
    void photoStarted(int row, const QString& sourcePath) override;
    void statusChanged(const QString& s) override { add("status " + s); }
    void pageFinished(const PageResult& r) override;
    void progressChanged(const BatchProgress& p) override;
    void runFinished(const BatchSummary& s) override;

    // Answers in order; a question beyond the script is answered "Skip".
    std::deque<OverwriteAnswer> script;
    // What the answerer says every question gets, as a command line's --on-exists does.
    std::optional<OverwriteAnswer> standing;
    std::optional<OverwriteAnswer> standingAnswer() const override { return standing; }
    QStringList questions; // their messages
    void askOverwrite(const OverwriteQuestion& q, OverwriteReply reply) override;

    std::function<void(const QString& event)> onEvent; // e.g. to cancel at a point

    QStringList events;
    std::vector<PageResult> pages;
    QStringList photos; // source paths, as photos began
    std::vector<BatchProgress> progress;
    BatchSummary summary;

    QStringList eventsStartingWith(const QString& prefix) const;

private:
    void add(const QString& e);
    std::recursive_mutex m;
};

// Runs the job on the worker thread and waits for its end.
Job runJob(const Job& job, Recorder& recorder, BatchRun** running = nullptr);

} // namespace vx::test
