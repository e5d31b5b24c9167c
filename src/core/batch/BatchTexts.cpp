#include "core/batch/BatchTexts.h"

#include "core/batch/OutputFormats.h"
#include "core/common/PathParts.h"

namespace vx {

namespace {

// "38 %" for 3 of 8: the share rounded to a whole number, halves upward.
QString percentText(int done, int total) {
    if (total <= 0)
        return QStringLiteral("100 %");
    const qint64 rounded = (200LL * done + total) / (2LL * total);
    return QString::number(rounded) + QStringLiteral(" %");
}

BatchProgress progress(int value, int done, int total) {
    BatchProgress p;
    p.value = value;
    p.maximum = total;
    p.lblPercentage = percentText(done, total);
    p.lblTotalProcess = QString::number(done) + QStringLiteral(" / ") + QString::number(total);
    return p;
}

} // namespace

BatchCaptions photoCaptions(const Job& job, const QString& path) {
    const JobSettings& s = job.settings;
    BatchCaptions c;
    c.lbImage = QStringLiteral("Processing Image: ") + GetFileName(path);
    c.lblTotalFilter =
        QStringLiteral("Total Filters: ") + QString::number(job.countEnabledFilters());
    c.lblOutputFormat = QStringLiteral("Output Format: ") + outputFormatEntry(s.cboPhotoFormat);
    c.lblOutput =
        QStringLiteral("Output Folder: ") +
        (s.chkOutputSourceFolder ? QStringLiteral("Source photo's folder") : s.txtOutputFolder);
    c.lblStatus = statusText(BatchStatus::Reading);
    return c;
}

BatchProgress progressAfter(int done, int total) {
    return progress(done - 1, done, total);
}

BatchProgress finalProgress(int total) {
    BatchProgress p = progress(total, total, total);
    p.lblPercentage = QStringLiteral("100 %");
    return p;
}

QString overwriteMessage(const QString& outputPath) {
    return QStringLiteral("Image ") + outputPath +
           QStringLiteral(" already exists.\r\nDo you want to overwrite it?");
}

} // namespace vx
