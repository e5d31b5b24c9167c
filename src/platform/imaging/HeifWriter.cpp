#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>

namespace vx::imaging::detail {

void writeHeif(const vips::VImage& rgb, vips::VTarget& target, const HeifOptions& options,
               bool av1) {
    // libvips' effort runs the other way: 0 fastest, 9 slowest.
    const int effort = 9 - std::clamp(options.speed, 1, 9);
    // 8 bits: what every viewer decodes (a deeper AVIF or HEIC is refused by some phones and
    // browsers) and all an 8-bit picture holds.
    rgb.heifsave_target(target, vips::VImage::option()
                                    ->set("Q", std::clamp(options.quality, 1, 100))
                                    ->set("bitdepth", 8)
                                    ->set("effort", effort)
                                    ->set("compression", av1 ? VIPS_FOREIGN_HEIF_COMPRESSION_AV1
                                                             : VIPS_FOREIGN_HEIF_COMPRESSION_HEVC));
}

} // namespace vx::imaging::detail
