#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>

namespace vx::imaging::detail {

void writeJxl(const vips::VImage& rgb, vips::VTarget& target, const JxlOptions& options) {
    rgb.jxlsave_target(target, vips::VImage::option()
                                   ->set("Q", std::clamp(options.quality, 1, 100))
                                   ->set("lossless", options.lossless)
                                   ->set("effort", std::clamp(options.effort, 3, 9)));
}

} // namespace vx::imaging::detail
