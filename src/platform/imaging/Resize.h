#pragma once

// High-quality (bicubic) resizing.

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

namespace vx::imaging {

// Exactly width x height pixels (proportions are not kept).
Result<Image> resize(const Image& image, int width, int height);
// To this width; the height keeps the proportions (rounded, at least 1).
Result<Image> resizeToWidth(const Image& image, int width);
// To this height; the width keeps the proportions (rounded, at least 1).
Result<Image> resizeToHeight(const Image& image, int height);

} // namespace vx::imaging
