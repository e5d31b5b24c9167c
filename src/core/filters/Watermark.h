#pragma once

#include "platform/imaging/Image.h"

#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace vx {

// Whether the path names a file type that may be an overlay: its lower-cased end is one of the
// accepted photo extensions (every type the photo list accepts except ".pdf").
bool isOverlayFile(const QString& path);

// Where an overlay of the given size lands: scaled by percent (halves to even), anchored
// without margin. Nothing when the scale field holds no number.
std::optional<QRect> planWatermarkImage(const QString& value, int overlayWidth, int overlayHeight,
                                        int imageWidth, int imageHeight);

// Draws the overlay of a Watermark Image FilterValue (path;scale;anchor), loaded from its file
// for this one call. A missing, unreadable or empty-path overlay draws nothing; returns whether
// something was drawn. A missing or unreadable overlay is also told to `warn` (the photo is
// still written, without it), naming the file.
bool SetWatermarkImage(imaging::Image& image, const QString& value,
                       const std::function<void(const QString&)>& warn = {});

// The warning a Watermark Image FilterValue gives before anything is drawn: its overlay file
// does not exist ("watermark image not found: <path>"); empty when there is nothing to say.
QString watermarkImageWarning(const QString& value);

} // namespace vx
