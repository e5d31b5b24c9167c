#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>

namespace vx::imaging::detail {

void writeWebP(const vips::VImage& rgb, vips::VTarget& target, const WebPOptions& options) {
    // Lossless ignores the quality for its pixels (they are exact); libwebp then reads it as
    // how hard to compress, so the slider still trades time for size.
    rgb.webpsave_target(target, vips::VImage::option()
                                    ->set("Q", std::clamp(options.quality, 1, 100))
                                    ->set("lossless", options.lossless)
                                    ->set("smart_subsample", true));
}

} // namespace vx::imaging::detail
