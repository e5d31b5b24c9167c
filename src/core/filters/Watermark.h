#pragma once

#include "core/filters/FilterValue.h"
#include "platform/imaging/Image.h"

#include <QLoggingCategory>

#include <QRect>
#include <QString>
#include <functional>

namespace vx {

// The watermark's category: the plan tells in it why it skips an overlay, the drawing why it
// drew none.
Q_DECLARE_LOGGING_CATEGORY(lcWatermark)

// Whether the path names a file type that may be an overlay: its lower-cased end is one of the
// accepted photo extensions (every type the photo list accepts except ".pdf").
bool isOverlayFile(const QString& path);

// A Watermark Image entry's settings, as the filter plan reads them from its FilterValue
// (path;scale;anchor).
struct WatermarkImageSettings {
    QString path;
    qint64 scale = 100; // percent of the overlay's own size
    Anchor anchor = Anchor::LeftTop;
    friend bool operator==(const WatermarkImageSettings&, const WatermarkImageSettings&) = default;
};

// Where an overlay of the given size lands: scaled by percent (halves to even), anchored
// without margin.
QRect planWatermarkImage(const WatermarkImageSettings& settings, int overlayWidth,
                         int overlayHeight, int imageWidth, int imageHeight);

// Draws the overlay, loaded from its file for this one call. A missing, unreadable or
// empty-path overlay draws nothing; returns whether something was drawn. A missing or
// unreadable overlay is also told to `warn` (the photo is still written, without it), naming
// the file.
bool SetWatermarkImage(imaging::Image& image, const WatermarkImageSettings& settings,
                       const std::function<void(const QString&)>& warn = {});

// The warning a Watermark Image entry gives before anything is drawn: its overlay file does
// not exist ("watermark image not found: <path>"); empty when there is nothing to say.
QString watermarkImageWarning(const WatermarkImageSettings& settings);

} // namespace vx
