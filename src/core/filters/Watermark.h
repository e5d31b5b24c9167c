#pragma once

#include "platform/imaging/Image.h"

#include <QRect>
#include <QString>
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
// something was drawn.
bool SetWatermarkImage(imaging::Image& image, const QString& value);

} // namespace vx
