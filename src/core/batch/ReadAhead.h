#pragma once

#include "core/batch/JobSettings.h"
#include "core/batch/OutputWriter.h"
#include "core/batch/PageEncoding.h"
#include "core/filters/FilterItem.h"
#include "platform/imaging/AtomicFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vx {

class PhotoWorkers;

// The filter chain of a photo encoded ahead, and the run's cancel flag it stops at. Both must
// outlive the encoding.
struct AheadFilters {
    const QList<FilterItem>* chain = nullptr; // null or empty: no filters
    const std::atomic<bool>* cancelled = nullptr;
};

// A single-page photo read, filtered, resized and encoded on one of the run's worker threads
// into a temporary file in its output folder. The run commits it under its name, or drops it, in
// list order after the overwrite decision, so what a user sees keeps the order of the list.
class EncodedPhoto {
public:
    EncodedPhoto(const JobSettings& s, QString sourcePath, const QString& outputFolder,
                 PhotoWorkers& workers, AheadFilters filters = {});
    // Waits for the encoding (one not begun yet is not begun); a file that was not committed is
    // removed.
    ~EncodedPhoto();
    EncodedPhoto(const EncodedPhoto&) = delete;
    EncodedPhoto& operator=(const EncodedPhoto&) = delete;

    const QString& sourcePath() const { return sourcePath_; }
    // Waits for the encoding and tells how it went.
    const PageEncoded& result();
    // The status texts the filters gave while the photo was encoded, in their order; the run
    // shows them when it reaches the photo. Read after result().
    const QStringList& filterStatuses() const { return statuses_; }
    // Whether a cancel cut the filters short; nothing was then written. Read after result().
    bool interrupted() const { return interrupted_; }
    // The warnings the filters gave (a missing watermark image, ...). Read after result().
    const PageWarnings& warnings() const { return warnings_; }
    // For the run's report, read after result(): the photo's upright size in its file, the
    // written picture's size (0 x 0 when nothing was written) and the time the encoding took.
    struct Facts {
        int inputWidth = 0, inputHeight = 0, outputWidth = 0, outputHeight = 0;
        std::chrono::steady_clock::duration took{};
    };
    const Facts& facts() const { return facts_; }
    // Moves the encoded file to outputPath by the writer's commit sequence (source attributes,
    // case option); the outcome says where it is or why it is not.
    SaveOutcome commit(const OutputWriter& writer, const QString& outputPath);

private:
    void encode(const JobSettings& s, const AheadFilters& filters);
    void waitDone();

    QString sourcePath_;
    QStringList statuses_;
    bool interrupted_ = false;
    PageWarnings warnings_;
    imaging::AtomicFile file_;
    PageEncoded result_;
    Facts facts_;
    std::mutex m_;
    std::condition_variable doneChanged_;
    bool pending_ = false;               // handed to the workers and not finished
    std::atomic<bool> abandoned_{false}; // destroyed before its turn: nothing to encode
};

} // namespace vx
