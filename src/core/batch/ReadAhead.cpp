#include "core/batch/ReadAhead.h"

#include "core/batch/BatchLog.h"
#include "core/batch/OutputFormats.h"
#include "core/batch/OutputWriter.h"
#include "core/batch/PhotoWorkers.h"
#include "core/batch/SourceReader.h"
#include "core/common/PathParts.h"
#include "core/filters/FilterChain.h"

#include <QFile>

namespace vx {

namespace {

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

EncodedPhoto::EncodedPhoto(const JobSettings& s, QString sourcePath, const QString& outputFolder,
                           PhotoWorkers& workers, AheadFilters filters)
    : sourcePath_(std::move(sourcePath)) {
    // The folder part of every name of this photo; the template cannot add folders of its own
    // (only [Extension] could bring a separator, and then the commit fails like a write would).
    auto file = imaging::AtomicFile::create(local(outputFolder + GetFileName(sourcePath_)));
    if (!file) {
        result_ = {false, QString::fromStdString(file.error())};
        return;
    }
    file_ = std::move(file.value());
    pending_ = true;
    workers.run([this, &s, filters] {
        if (!abandoned_.load())
            encode(s, filters);
        {
            std::lock_guard lock(m_);
            pending_ = false;
        }
        doneChanged_.notify_all();
    });
}

void EncodedPhoto::encode(const JobSettings& s, const AheadFilters& filters) {
    const auto start = std::chrono::steady_clock::now();
    const bool filtering = filters.chain && !filters.chain->isEmpty();
    const auto prepare = [&](imaging::Image& image) {
        facts_.inputWidth = image.sourceWidth();
        facts_.inputHeight = image.sourceHeight();
        if (!filtering)
            return;
        ChainContext context;
        context.status = [this](const QString& text) { statuses_.append(text); };
        if (filters.cancelled)
            context.isCancelled = [&] { return filters.cancelled->load(); };
        context.sourcePhotoPath = sourcePath_;
        context.warning = [this](const QString& text) { warnings_.add(text); };
        interrupted_ = ApplyFilterChain(image, *filters.chain, context);
    };
    const auto write = [&](const imaging::Image& image) {
        // A photo with part of its chain is never written.
        if (interrupted_)
            return QStringLiteral("cancelled");
        auto prepared = prepareOutputImage(s, image);
        if (!prepared)
            return QString::fromStdString(prepared.error());
        const imaging::WrittenSize size = outputSizeOf(s, prepared.value());
        facts_.outputWidth = size.width;
        facts_.outputHeight = size.height;
        // The writer's bytes go straight into this photo's temporary file (no second temporary
        // file renamed over it), which the commit then renames into place.
        const imaging::AtomicFile::Lend into(file_);
        const imaging::Status written = imaging::writeImage(prepared.value(), file_.tempPath(),
                                                            outputFormat(s.cboPhotoFormat)->writer,
                                                            encodeOptionsFor(s, sourcePath_));
        return written ? QString() : QString::fromStdString(written.error());
    };
    // Filtered pages are decoded in full, as the run decodes them when it filters a page.
    result_ = encodePage(s, sourcePath_, 1, {!filtering, !filtering}, prepare, write);
    facts_.took = std::chrono::steady_clock::now() - start;
}

void EncodedPhoto::waitDone() {
    std::unique_lock lock(m_);
    doneChanged_.wait(lock, [this] { return !pending_; });
}

EncodedPhoto::~EncodedPhoto() {
    abandoned_ = true;
    waitDone();
}

const PageEncoded& EncodedPhoto::result() {
    waitDone();
    return result_;
}

SaveOutcome EncodedPhoto::commit(const OutputWriter& writer, const QString& outputPath) {
    return writer.commitOutput(sourcePath_, outputPath,
                               [&] { return file_.commitAs(local(outputPath)); });
}

} // namespace vx
