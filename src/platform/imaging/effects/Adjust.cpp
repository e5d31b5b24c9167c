// Tone and colour adjustments: brightness, contrast, gamma, colour balance, hue/saturation.

#include "platform/imaging/Effects.h"
#include "platform/imaging/effects/EffectSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vx::imaging {

using effects::onColour;
using vips::VImage;

Status adjustBrightness(Image& image, int level) {
    level = kAdjustmentRange.clamp(level);
    if (level == 0)
        return {};
    // Full strength moves every sample by 180 of 255: bright, but the picture stays readable.
    const double shift = level * 1.8;
    return effects::onColourCurve(image, "brightness", [&](const VImage& c) { return c + shift; });
}

Status adjustContrast(Image& image, int level) {
    level = kAdjustmentRange.clamp(level);
    if (level == 0)
        return {};
    // -100 flattens to mid grey; +100 stretches the midtones four times.
    const double factor = level > 0 ? 1.0 + level * 0.03 : (100.0 + level) / 100.0;
    return effects::onColourCurve(image, "contrast",
                                  [&](const VImage& c) { return (c - 127.5) * factor + 127.5; });
}

Status adjustGamma(Image& image, int level) {
    level = kAdjustmentRange.clamp(level);
    if (level == 0)
        return {};
    // Positive levels lift the midtones (gamma up to 3), negative ones darken them.
    const double gamma = std::pow(3.0, level / 100.0);
    return effects::onColourCurve(image, "gamma", [&](const VImage& c) {
        VImage unit = c * (1.0 / 255.0);
        unit = (unit > 0.0).ifthenelse(unit, 0.0);
        return unit.pow(1.0 / gamma) * 255.0;
    });
}

Status adjustColorBalance(Image& image, int red, int green, int blue) {
    red = kColorShiftRange.clamp(red);
    green = kColorShiftRange.clamp(green);
    blue = kColorShiftRange.clamp(blue);
    if (red == 0 && green == 0 && blue == 0)
        return {};
    return effects::onColourAsRgb(
        image, "color balance",
        [&](const VImage& c) {
            std::vector<double> shift = {double(red), double(green), double(blue)};
            return c.linear({1.0, 1.0, 1.0}, shift);
        },
        effects::Reach::Pixel);
}

Status adjustHueSaturationLuminosity(Image& image, float hue, float saturation, float luminosity) {
    hue = kPercentRange.clamp(hue);
    saturation = kPercentRange.clamp(saturation);
    luminosity = kPercentRange.clamp(luminosity);
    if (hue == 0 && saturation == 0 && luminosity == 0)
        return {};
    // The hue turn, the saturation boost and the lightening are each linear in the samples, so
    // on colour pictures they are composed into one 3 x 3 matrix and one offset: two passes
    // over the pixels instead of eight, which decides how quickly a slider's picture comes.
    const double k = luminosity * 0.008; // lighten towards white; 100 keeps a trace
    std::array<double, 9> m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (hue != 0) {
        // Turn the colour wheel by up to a full turn, keeping the luminance.
        const double a = hue * 3.6 * std::numbers::pi / 180.0;
        const double co = std::cos(a), si = std::sin(a);
        m = {0.299 + 0.701 * co + 0.168 * si, 0.587 - 0.587 * co + 0.330 * si,
             0.114 - 0.114 * co - 0.497 * si, 0.299 - 0.299 * co - 0.328 * si,
             0.587 + 0.413 * co + 0.035 * si, 0.114 - 0.114 * co + 0.292 * si,
             0.299 - 0.300 * co + 1.250 * si, 0.587 - 0.588 * co - 1.050 * si,
             0.114 + 0.886 * co - 0.203 * si};
    }
    if (saturation != 0) {
        // Up to two and a half times as far from grey: f * c + (1 - f) * luma(c).
        const double f = 1.0 + saturation * 0.015;
        const double luma[3] = {0.299, 0.587, 0.114};
        std::array<double, 9> s{};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                s[row * 3 + col] = (row == col ? f : 0.0) + (1.0 - f) * luma[col];
        std::array<double, 9> product{};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                for (int i = 0; i < 3; ++i)
                    product[row * 3 + col] += s[row * 3 + i] * m[i * 3 + col];
        m = product;
    }
    for (double& v : m)
        v *= 1.0 - k;
    return onColour(
        image, "hue/saturation",
        [&](const VImage& in) {
            VImage c = in;
            if (c.bands() == 3 && (hue != 0 || saturation != 0))
                c = c.recomb(VImage::new_matrix(3, 3, m.data(), 9));
            else if (k != 0)
                c = c * (1.0 - k);
            return k != 0 ? c + 255.0 * k : c;
        },
        effects::Reach::Pixel);
}

} // namespace vx::imaging
