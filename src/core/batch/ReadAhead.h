#pragma once

#include "core/batch/Job.h"
#include "core/batch/OutputNaming.h"
#include "core/batch/PageEncoding.h"
#include "platform/imaging/AtomicFile.h"

#include <QString>
#include <future>
#include <memory>

namespace vx {

// A single-page photo read, resized and encoded on another thread into a temporary file in its
// output folder. The run commits it under its name, or drops it, in list order after the
// overwrite decision, so what a user sees keeps the order of the list.
class EncodedPhoto {
public:
    EncodedPhoto(const JobSettings& s, QString sourcePath, const QString& outputFolder);
    // Waits for the encoding; a file that was not committed is removed.
    ~EncodedPhoto();
    EncodedPhoto(const EncodedPhoto&) = delete;
    EncodedPhoto& operator=(const EncodedPhoto&) = delete;

    const QString& sourcePath() const { return sourcePath_; }
    // Waits for the encoding and tells how it went.
    const PageEncoded& result();
    // Moves the encoded file to outputPath (giving it the source's date and permission bits
    // when chkAttributes is checked); why it could not ("" when done).
    QString commit(const QString& outputPath);

private:
    QString sourcePath_;
    bool copyAttributes_ = false;
    imaging::AtomicFile file_;
    PageEncoded result_;
    std::future<void> done_;
};

// The photos of a run that are encoded ahead: single-page photos of a job without filters.
// While one is finished by the run, the next is already read and encoded on the other core.
class ReadAhead {
public:
    ReadAhead(const Job& job, const OutputNaming& naming) : job_(job), naming_(naming) {}

    // The encoding of photo `row` (0-based), when the photo is encoded ahead: the one started
    // while the previous photo finished, or one started now. Photo row + 1 is started meanwhile,
    // unless this photo's output could be that photo's source (it must then be read after this
    // one is written). Null when the photo goes the ordinary way.
    std::unique_ptr<EncodedPhoto> take(int row);
    // Drops what was read ahead, with its temporary file.
    void drop() { next_.reset(); }

private:
    bool applies(int row) const;
    std::unique_ptr<EncodedPhoto> start(int row) const;

    const Job& job_;
    const OutputNaming& naming_;
    std::unique_ptr<EncodedPhoto> next_;
};

} // namespace vx
