/*
 * Applies a caller's effect to a clipped rectangle only: the area is extracted as its own Image,
 * the effect runs on it, and the result is inserted back into the whole image. When clipping
 * covers everything, the effect changes the part's size, or its bands cannot be matched, the
 * effect runs on the whole image instead.
 */
#include "platform/imaging/Region.h"

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsCall.h"

#include <algorithm>

namespace vx::imaging {

Status applyInRegion(Image& image, const std::optional<Rect>& region,
                     const std::function<Status(Image&)>& effect) {
    const detail::VipsCall call;
    if (!region || image.isNull())
        return effect(image);
    // Clipping example: on an image 30 wide, left -10 with width 50 gives left 0 and right min(40,
    // 30) = 30.
    const int left = std::max(region->left, 0), top = std::max(region->top, 0);
    const int right = std::min(region->left + region->width, image.width());
    const int bottom = std::min(region->top + region->height, image.height());
    // An empty intersection succeeds without running the effect.
    if (right <= left || bottom <= top)
        return {};
    if (left == 0 && top == 0 && right == image.width() && bottom == image.height())
        return effect(image);
    try {
        const vips::VImage whole = detail::ImageAccess::vips(image);
        Image part =
            detail::ImageAccess::wrap(whole.extract_area(left, top, right - left, bottom - top));
        Status status = effect(part);
        if (!status)
            return status;
        // The part's result is discarded and the effect runs again on the whole image.
        if (part.width() != right - left || part.height() != bottom - top)
            return effect(image);
        vips::VImage inner = detail::ImageAccess::vips(part);
        vips::VImage base = whole;
        // The base image is converted to the part's interpretation; if the band counts still
        // differ, the whole image is used.
        if (inner.bands() != base.bands()) {
            // The effect turned grey into colour: the rest of the image follows.
            base = base.colourspace(inner.interpretation());
            if (base.bands() != inner.bands())
                return effect(image);
        }
        // Casting the part to the base format keeps the image's own sample format after the
        // insert.
        detail::ImageAccess::set(image, base.insert(inner.cast(base.format()), left, top));
        return {};
    } catch (const vips::VError& e) {
        return Status::failure("region of interest: " + detail::vipsReason(e.what()));
    }
}

} // namespace vx::imaging
