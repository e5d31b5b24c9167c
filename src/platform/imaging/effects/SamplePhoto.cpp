// A generated photo for tests, the benchmark and the contact sheet.

#include "platform/imaging/Effects.h"
#include "platform/imaging/effects/EffectSupport.h"

#include <algorithm>
#include <cmath>

namespace vx::imaging {

using vips::VImage;

Image makeSamplePhoto(int width, int height, int bands, int bits) {
    detail::ensureVipsStarted();
    width = std::max(width, 1);
    height = std::max(height, 1);
    VImage x = VImage::xyz(width, height).extract_band(0).cast(VIPS_FORMAT_FLOAT);
    VImage y = VImage::xyz(width, height).extract_band(1).cast(VIPS_FORMAT_FLOAT);
    VImage u = x * (1.0 / width), v = y * (1.0 / height);

    // Sky: deep blue at the top to pale near the horizon.
    VImage sky = (v * 150.0 + 40.0).bandjoin(v * 120.0 + 90.0).bandjoin(v * 40.0 + 200.0);
    // Hills: a wavy horizon with green slopes, darker lower down.
    VImage horizon = (u * 360.0 * 2.0).sin() * 0.06 + (u * 360.0 * 5.0 + 40.0).sin() * 0.02 + 0.62;
    VImage hill = (v - horizon) * 140.0;
    VImage grass = (110.0 - hill * 0.5).bandjoin(170.0 - hill).bandjoin(60.0 - hill * 0.3);
    VImage picture = (v > horizon).ifthenelse(grass, sky);
    // Sun: a warm disc in the upper right.
    const double scale = std::min(width, height);
    VImage sdx = (u - 0.75) * width, sdy = (v - 0.22) * height;
    VImage sunDistance = (sdx * sdx + sdy * sdy).pow(0.5) * (1.0 / scale);
    picture = (sunDistance < 0.09).ifthenelse(std::vector<double>{255, 235, 120}, picture);
    // Colour patches along the bottom: red, green, blue, cyan, magenta, yellow, white, black.
    const std::vector<std::vector<double>> patches = {
        {220, 30, 30},  {30, 200, 40},  {30, 50, 220},   {30, 210, 220},
        {210, 40, 200}, {240, 220, 30}, {255, 255, 255}, {0, 0, 0}};
    for (size_t i = 0; i < patches.size(); ++i) {
        const double left = 0.05 + i * 0.09;
        VImage inside = (u >= left) & (u < left + 0.07) & (v >= 0.84) & (v < 0.94);
        picture = inside.ifthenelse(patches[i], picture);
    }
    // Fine lines at the left: detail that blurs and sharpening show.
    VImage lines = (u < 0.2) & (v > 0.1) & (v < 0.4) & ((x.cast(VIPS_FORMAT_INT) % 6) < 2);
    picture = lines.ifthenelse(std::vector<double>{20, 20, 20}, picture);

    VImage colour = bands <= 2 ? effects::luma(picture) : picture;
    VImage out = colour;
    if (bands == 2 || bands >= 4) {
        // Alpha: opaque, fading to half transparent in the left quarter.
        VImage alpha = (u < 0.25).ifthenelse(u * 4.0 * 127.0 + 128.0, 255.0);
        out = out.bandjoin(alpha);
    }
    const bool deep = bits > 8;
    out = deep ? (out * 257.0 + 0.5).cast(VIPS_FORMAT_USHORT) : (out + 0.5).cast(VIPS_FORMAT_UCHAR);
    VipsInterpretation interpretation =
        bands <= 2 ? (deep ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
                   : (deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
    out = out.copy(VImage::option()->set("interpretation", interpretation));
    // Render once, so that the picture is a plain in-memory image like a decoded photo.
    return detail::ImageAccess::wrap(out.copy_memory());
}

} // namespace vx::imaging
