#pragma once

// The region of interest: effects applied through applyInRegion touch only that rectangle.

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

#include <functional>
#include <optional>

namespace vx::imaging {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Runs the effect on the part of the image inside the region (clipped to the image) and puts
// the result back in place; without a region, or with one that covers the whole image, the
// effect runs on the whole image. A region outside the image leaves it unchanged. When the
// effect changes the size of the part, the region is ignored and the effect runs on the whole
// image instead.
Status applyInRegion(Image& image, const std::optional<Rect>& region,
                     const std::function<Status(Image&)>& effect);

} // namespace vx::imaging
