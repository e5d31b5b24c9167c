#include "core/batch/PageScheduler.h"

#include "core/batch/OutputFolder.h"
#include "core/batch/OutputFormats.h"
#include "core/batch/OutputWriter.h"
#include "core/batch/SourceReader.h"
#include "core/common/FileIdentity.h"
#include "platform/imaging/Loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <thread>

namespace vx {

namespace {

// What a photo decoded on demand holds while it streams through shrink and encoder: a few
// strips, the encoder's buffers and the shrunk picture.
constexpr std::uint64_t kStreamingBytes = 32ull << 20;

// The Photo CD decoder holds ImageMagick's planes of the pac and our RGB conversion at once:
// about 30 bytes a pixel while it decodes, whatever happens to the picture afterwards.
constexpr std::uint64_t kPhotoCdBytesPerPixel = 30;

} // namespace

PageScheduler::PageScheduler(const Job& job, const OutputNaming& naming,
                             const std::atomic<bool>& cancelled)
    : job_(job), naming_(naming), cancelled_(cancelled), jobs_(cores()), workers_(jobs_) {}

int PageScheduler::cores() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void PageScheduler::setJobs(int jobs) {
    jobs_ = jobs > 0 ? jobs : cores();
    workers_.setThreads(jobs_);
}

bool PageScheduler::processed(int row) const {
    return rows_.empty() || rows_[static_cast<std::size_t>(row)];
}

bool PageScheduler::applies(int row) const {
    if (jobs_ < 2 || row < 0 || row >= job_.photos.size() || !processed(row))
        return false;
    if (!outputFormat(job_.settings.cboPhotoFormat))
        return false;
    return !isMultiPageKind(job_.photos[row].sourcePath());
}

bool PageScheduler::mayWriteSourceOf(int earlier, int later) const {
    const QString source = job_.photos[later].sourcePath();
    if (!source.endsWith(naming_.getOutputExtension(), Qt::CaseInsensitive))
        return false;
    // By the folders' identity: an output folder reached through a symlink is the source's. A
    // run asks this of every pair of photos it looks ahead over, and most jobs have one or a few
    // folders, so each pair of folders is looked up on disk once a run.
    std::pair<QString, QString> folders{QFileInfo(source).absolutePath(),
                                        naming_.GetOutputFolder(job_.photos[earlier].sourcePath())};
    const auto known = sameFolders_.constFind(folders);
    if (known != sameFolders_.cend())
        return known.value();
    const bool same = sameFile(folders.first, folders.second);
    sameFolders_.insert(std::move(folders), same);
    return same;
}

std::uint64_t PageScheduler::estimate(int row) const {
    const auto header =
        imaging::readHeader(QFile::encodeName(job_.photos[row].sourcePath()).toStdString());
    if (!header)
        return kStreamingBytes; // it fails at once when it is read
    const std::uint64_t pixels = std::uint64_t(header->width) * std::uint64_t(header->height);
    const std::uint64_t decoded = pixels * 4;
    const std::uint64_t decoding = header->format == "pcd" ? pixels * kPhotoCdBytesPerPixel : 0;
    const bool filtering = job_.countEnabledFilters() != 0;
    if (isMultiPageKind(job_.photos[row].sourcePath()) && header->pages > 1) {
        // Read page by page on the run's thread, each decoded in full; some single documents
        // keep every page until they are written.
        std::uint64_t bytes = (filtering ? 2 : 1) * decoded;
        const OutputFormat* format = outputFormat(job_.settings.cboPhotoFormat);
        if (job_.settings.singleDocument() && format && format->documentHoldsPages())
            bytes += decoded * std::uint64_t(header->pages - 1);
        return std::max(bytes, decoding);
    }
    // Filters work on the whole picture and keep a copy between steps.
    if (filtering)
        return std::max(2 * decoded, decoding);
    if (!resizeStreams(job_.settings, header->width, header->height))
        return std::max(decoded, decoding);
    return std::max(std::min(decoded, kStreamingBytes), decoding);
}

std::unique_ptr<EncodedPhoto> PageScheduler::startPhoto(int row) {
    const QString path = job_.photos[row].sourcePath();
    // The encoding's temporary file goes into its output folder, a kept subfolder included.
    if (naming_.keepsFolders())
        createOutputFolder(naming_.GetOutputFolder(path));
    AheadFilters filters;
    if (job_.countEnabledFilters() != 0)
        filters = {&job_.filters, &cancelled_};
    return std::make_unique<EncodedPhoto>(job_.settings, path, naming_.GetOutputFolder(path),
                                          workers_, filters);
}

void PageScheduler::fill(int current, bool currentOnWorkers) {
    if (jobs_ < 2)
        return;
    std::uint64_t bytes = bytesInFlight();
    nextRow_ = std::max(nextRow_, current + 1);
    // How far past the run's photo the scheduler looks, so that a long stretch of photos that
    // go the ordinary way costs no scan of the rest of the list at every photo.
    const int horizon = current + 8 * jobs_;
    // The photo the run is at counts as one in flight, whichever way it goes. While the workers
    // encode it, a photo waits behind each of them, so that one that finishes goes on at once
    // instead of waiting for the run to commit and hand out the next; while the run's thread
    // reads it, the workers get no more than the cores it leaves them.
    const int window = currentOnWorkers ? kQueuedPerJob * jobs_ : jobs_;
    const int n = static_cast<int>(job_.photos.size());
    while (nextRow_ < n && nextRow_ <= horizon && !cancelled_.load()) {
        if (static_cast<int>(inFlight_.size()) + 1 >= window)
            return;
        const int row = nextRow_;
        for (int earlier = current; earlier < row; ++earlier)
            if (processed(earlier) && mayWriteSourceOf(earlier, row))
                return; // read after that photo is written
        if (!applies(row)) {
            ++nextRow_; // the run reads it in its turn; later photos may still go ahead
            continue;
        }
        const std::uint64_t need = estimate(row);
        if (bytes != 0 && bytes + need > budget_)
            return;
        inFlight_[row] = {startPhoto(row), need};
        bytes += need;
        ++nextRow_;
    }
}

std::unique_ptr<EncodedPhoto> PageScheduler::take(int row) {
    // The photo the run is at takes its memory whichever way it goes: a multi-page source read
    // on the run's thread counts as much as one encoded ahead.
    currentBytes_ =
        jobs_ >= 2 && row >= 0 && row < job_.photos.size() && processed(row) && !applies(row)
            ? estimate(row)
            : 0;
    // Rows before this one are decided; anything of theirs still here is stale.
    while (!inFlight_.empty() && inFlight_.begin()->first < row)
        inFlight_.erase(inFlight_.begin());
    std::unique_ptr<EncodedPhoto> photo;
    const bool onWorkers = applies(row);
    if (onWorkers) {
        const auto found = inFlight_.find(row);
        if (found != inFlight_.end()) {
            photo = std::move(found->second.photo);
            currentBytes_ = found->second.bytes;
            inFlight_.erase(found);
        } else {
            currentBytes_ = estimate(row);
            photo = startPhoto(row);
        }
    }
    fill(row, onWorkers);
    return photo;
}

std::uint64_t PageScheduler::bytesInFlight() const {
    std::uint64_t bytes = currentBytes_;
    for (const auto& [row, flight] : inFlight_)
        bytes += flight.bytes;
    return bytes;
}

void PageScheduler::drop() {
    inFlight_.clear();
    currentBytes_ = 0;
}

} // namespace vx
