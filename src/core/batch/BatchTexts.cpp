/*
 * Builds the progress texts from the BatchProgress counts, and the overwrite question from an
 * output path.
 */
#include "core/batch/BatchTexts.h"

namespace vx {

QString percentText(const BatchProgress& progress) {
    if (progress.ended || progress.total <= 0)
        return QStringLiteral("100 %");
    // Integer rounding with halves going up, as (200·done + total) / (2·total). For 3 of 8 this is
    // 608/16 = 38, and for 1 of 8 it is 208/16 = 13. A total of zero or less shows 100 % above
    // instead of dividing by zero.
    const qint64 rounded = (200LL * progress.done + progress.total) / (2LL * progress.total);
    return QString::number(rounded) + QStringLiteral(" %");
}

QString countText(const BatchProgress& progress) {
    return QString::number(progress.done) + QStringLiteral(" / ") + QString::number(progress.total);
}

QString overwriteMessage(const QString& outputPath) {
    return QStringLiteral("Image ") + outputPath +
           QStringLiteral(" already exists.\r\nDo you want to overwrite it?");
}

} // namespace vx
