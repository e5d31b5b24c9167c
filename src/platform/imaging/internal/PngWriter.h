#pragma once

// Inside the imaging layer only: the PNG encoder for pictures without metadata.

#include "platform/imaging/internal/WriteSupport.h"

namespace vx::imaging::detail {

// Whether writePng takes the image: 8-bit grey, grey and alpha, RGB or RGBA, with no profile,
// EXIF, XMP or comment to carry, and small enough to be filtered in memory.
bool writesPngDirectly(const vips::VImage& in);

// Writes an image writesPngDirectly takes into the open temporary file, with its resolution.
Status writePng(const vips::VImage& in, AtomicFile& file);

} // namespace vx::imaging::detail
