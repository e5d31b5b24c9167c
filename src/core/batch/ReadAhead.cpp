#include "core/batch/ReadAhead.h"

#include "core/batch/BatchLog.h"
#include "core/batch/OutputFormats.h"
#include "core/batch/OutputWriter.h"
#include "core/batch/SourceReader.h"
#include "core/common/PathParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

EncodedPhoto::EncodedPhoto(const JobSettings& s, QString sourcePath, const QString& outputFolder)
    : sourcePath_(std::move(sourcePath)), copyAttributes_(s.chkAttributes) {
    // The folder part of every name of this photo; the template cannot add folders of its own
    // (only [Extension] could bring a separator, and then the commit fails like a write would).
    auto file = imaging::AtomicFile::create(local(outputFolder + GetFileName(sourcePath_)));
    if (!file) {
        result_ = {false, QString::fromStdString(file.error())};
        return;
    }
    file_ = std::move(file.value());
    const std::string temp = file_.tempPath();
    done_ = std::async(std::launch::async, [this, &s, temp] {
        result_ = encodePage(s, sourcePath_, 1, true, {}, [&](const imaging::Image& image) {
            auto prepared = prepareOutputImage(s, image);
            if (!prepared)
                return QString::fromStdString(prepared.error());
            // Written complete over the temporary file, which the commit then moves.
            const imaging::Status written =
                imaging::writeImage(prepared.value(), temp, outputFormat(s.cboPhotoFormat)->writer,
                                    encodeOptionsFor(s, sourcePath_));
            return written ? QString() : QString::fromStdString(written.error());
        });
    });
}

EncodedPhoto::~EncodedPhoto() {
    if (done_.valid())
        done_.wait();
}

const PageEncoded& EncodedPhoto::result() {
    if (done_.valid())
        done_.get();
    return result_;
}

QString EncodedPhoto::commit(const QString& outputPath) {
    const imaging::Status moved = file_.commitAs(local(outputPath));
    if (!moved)
        return QString::fromStdString(moved.error());
    if (copyAttributes_)
        copySourceAttributes(sourcePath_, outputPath);
    return QString();
}

bool ReadAhead::applies(int row) const {
    if (row < 0 || row >= job_.photos.size())
        return false;
    if (job_.countEnabledFilters() != 0 || !outputFormat(job_.settings.cboPhotoFormat))
        return false;
    return !isMultiPageKind(job_.photos[row].sourcePath());
}

std::unique_ptr<EncodedPhoto> ReadAhead::start(int row) const {
    const QString path = job_.photos[row].sourcePath();
    return std::make_unique<EncodedPhoto>(job_.settings, path, naming_.GetOutputFolder(path));
}

std::unique_ptr<EncodedPhoto> ReadAhead::take(int row) {
    if (!applies(row)) {
        next_.reset();
        return nullptr;
    }
    const QString path = job_.photos[row].sourcePath();
    std::unique_ptr<EncodedPhoto> current = std::move(next_);
    if (!current || current->sourcePath() != path)
        current = start(row);
    if (applies(row + 1)) {
        const QString next = job_.photos[row + 1].sourcePath();
        const bool clash =
            QFileInfo(next).absolutePath() == QDir(naming_.GetOutputFolder(path)).absolutePath() &&
            next.endsWith(naming_.getOutputExtension(), Qt::CaseInsensitive);
        if (!clash)
            next_ = start(row + 1);
    }
    return current;
}

} // namespace vx
