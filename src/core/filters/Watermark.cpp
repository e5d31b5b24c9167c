#include "core/filters/Watermark.h"

#include "core/common/Numbers.h"
#include "core/common/PhotoFormats.h"
#include "core/filters/FilterValue.h"
#include "core/filters/Stamps.h"
#include "platform/imaging/Colour.h"
#include "platform/imaging/Drawing.h"
#include "platform/imaging/Loader.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWatermark, "vellumix.filters.watermark")

namespace vx {

bool isOverlayFile(const QString& path) {
    // The photo list's accepted types without PDF: a PDF cannot be an overlay.
    return isSupportedPhoto(path) && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

std::optional<QRect> planWatermarkImage(const QString& value, int overlayWidth, int overlayHeight,
                                        int imageWidth, int imageHeight) {
    const QStringList fields = SplitFilterValue(value);
    const auto scale = readNumberField(filterField(fields, 1));
    if (!scale)
        return std::nullopt;
    const double s = static_cast<double>(*scale);
    const int w = static_cast<int>(roundHalfEven(overlayWidth / 100.0 * s));
    const int h = static_cast<int>(roundHalfEven(overlayHeight / 100.0 * s));
    const QPoint at =
        anchoredPosition(readAnchorField(filterField(fields, 2)), imageWidth, imageHeight, w, h, 0);
    return QRect(at.x(), at.y(), w, h);
}

QString watermarkImageWarning(const QString& value) {
    const QString path = filterField(SplitFilterValue(value), 0);
    if (path.isEmpty() || QFileInfo(path).isFile())
        return QString();
    return QStringLiteral("watermark image not found: ") + path;
}

bool SetWatermarkImage(imaging::Image& image, const QString& value,
                       const std::function<void(const QString&)>& warn) {
    const QString path = filterField(SplitFilterValue(value), 0);
    if (path.isEmpty())
        return false;
    // Loaded anew for every application and released right after drawing.
    const auto overlay = imaging::loadImage(QFile::encodeName(path).toStdString());
    if (!overlay) {
        qCDebug(lcWatermark) << "overlay not drawn:" << QString::fromStdString(overlay.error());
        // Thousands of outputs without their watermark must not go out unnoticed.
        if (warn) {
            const QString missing = watermarkImageWarning(value);
            warn(!missing.isEmpty() ? missing
                                    : QStringLiteral("watermark image cannot be read: ") +
                                          QString::fromStdString(overlay.error()));
        }
        return false;
    }
    const auto place = planWatermarkImage(value, overlay->width(), overlay->height(), image.width(),
                                          image.height());
    if (!place) {
        qCDebug(lcWatermark) << "overlay not drawn: the scale is not a number:" << value;
        return false;
    }
    // The overlay's colours are drawn as the photo's are: sRGB.
    const imaging::Status status =
        imaging::drawImage(image, imaging::toSrgb(overlay.value()), place->x(), place->y(),
                           place->width(), place->height());
    if (!status)
        qCWarning(lcWatermark) << "overlay not drawn:" << QString::fromStdString(status.error());
    return status.ok();
}

} // namespace vx
