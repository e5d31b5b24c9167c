/*
 * Places and draws an image watermark. planWatermarkImage scales the overlay by a percentage and
 * anchors it with no margin, reusing the stamps' anchoredPosition. SetWatermarkImage loads the
 * overlay file on each call, converts it to sRGB and draws it into the photo's rectangle. On a
 * load failure it passes watermarkImageWarning's "not found" text, or the loader's error, to the
 * caller's callback.
 */
#include "core/filters/Watermark.h"

#include "core/common/Numbers.h"
#include "core/common/PhotoFormats.h"
#include "core/filters/Stamps.h"
#include "platform/imaging/Colour.h"
#include "platform/imaging/Drawing.h"
#include "platform/imaging/Loader.h"

#include <QFile>
#include <QFileInfo>

namespace vx {

Q_LOGGING_CATEGORY(lcWatermark, "vellumix.filters.watermark")

bool isOverlayFile(const QString& path) {
    // The photo list's accepted types without PDF: a PDF cannot be an overlay.
    return isSupportedPhoto(path) && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QRect planWatermarkImage(const WatermarkImageSettings& settings, int overlayWidth,
                         int overlayHeight, int imageWidth, int imageHeight) {
    const double s = static_cast<double>(settings.scale);
    // Example: an overlay 201 wide at 50% gives 100.5, which rounds to 100. One 203 wide gives
    // 101.5, which rounds to 102. A scale of 0 gives an empty rectangle.
    const int w = static_cast<int>(roundHalfEven(overlayWidth / 100.0 * s));
    const int h = static_cast<int>(roundHalfEven(overlayHeight / 100.0 * s));
    // With a margin of 0, the right-hand anchors put the overlay flush against the right edge.
    const QPoint at = anchoredPosition(settings.anchor, imageWidth, imageHeight, w, h, 0);
    return QRect(at.x(), at.y(), w, h);
}

QString watermarkImageWarning(const WatermarkImageSettings& settings) {
    const QString& path = settings.path;
    // An empty path gives no warning. A path naming a directory fails isFile() and is reported as
    // not found.
    if (path.isEmpty() || QFileInfo(path).isFile())
        return QString();
    return QStringLiteral("watermark image not found: ") + path;
}

bool SetWatermarkImage(imaging::Image& image, const WatermarkImageSettings& settings,
                       const std::function<void(const QString&)>& warn) {
    const QString& path = settings.path;
    // An empty path draws nothing and warns nothing.
    if (path.isEmpty())
        return false;
    // Loaded anew for every application and released right after drawing.
    const auto overlay = imaging::loadImage(QFile::encodeName(path).toStdString());
    if (!overlay) {
        qCDebug(lcWatermark) << "overlay not drawn:" << QString::fromStdString(overlay.error());
        // Thousands of outputs without their watermark must not go out unnoticed.
        if (warn) {
            const QString missing = watermarkImageWarning(settings);
            // A missing file gets the "not found" text. A file that exists but cannot be loaded
            // gets the loader's own error.
            warn(!missing.isEmpty() ? missing
                                    : QStringLiteral("watermark image cannot be read: ") +
                                          QString::fromStdString(overlay.error()));
        }
        return false;
    }
    // The rectangle is computed from the overlay just loaded, so a replaced file's new size takes
    // effect on the next image.
    const QRect place = planWatermarkImage(settings, overlay->width(), overlay->height(),
                                           image.width(), image.height());
    // The overlay's colours are drawn as the photo's are: sRGB.
    const imaging::Status status =
        imaging::drawImage(image, imaging::toSrgb(overlay.value()), place.x(), place.y(),
                           place.width(), place.height());
    if (!status)
        qCWarning(lcWatermark) << "overlay not drawn:" << QString::fromStdString(status.error());
    return status.ok();
}

} // namespace vx
