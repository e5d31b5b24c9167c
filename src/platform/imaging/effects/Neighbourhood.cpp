// Effects that look at each pixel's neighbours: blurs, sharpening, rank filters, emboss.

#include "platform/imaging/Effects.h"
#include "platform/imaging/effects/EffectSupport.h"

#include <algorithm>
#include <atomic>

namespace vx::imaging {

using effects::intMask;
using effects::onColourNative;
using vips::VImage;

// Integer masks keep libvips on its fast integer path; results are clipped to the format.
static VImage convInt(const VImage& in, const VImage& m) {
    return in.conv(m, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
}

static VImage gaussian(const VImage& in, double sigma) {
    return in.gaussblur(sigma, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
}

Status blurOnce(Image& image) {
    return onColourNative(image, "blur", [](const VImage& c) { return gaussian(c, 1.5); });
}

Status aquaOnce(Image& image) {
    // Under water: softer, and tinted a little more towards sea blue with every pass.
    static const VImage m = intMask(3, 1, {1, 2, 1}, 4);
    return effects::onColourNative(image, "aqua", [](const VImage& c) {
        VImage soft = c.convsep(m, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
        std::vector<double> tint = {0.0, 150.0 * 0.12, 200.0 * 0.12};
        if (c.bands() < 3)
            tint = {140.0 * 0.12};
        tint.resize(static_cast<size_t>(c.bands()), 0.0);
        return effects::throughCurve(soft, [&](const VImage& v) {
            return v.linear(std::vector<double>(tint.size(), 0.88), tint);
        });
    });
}

// An integer unsharp mask: the pixel plus num/den times its difference from a gaussian blur of
// the given sigma, as one convolution.
static VImage unsharpMask(double sigma, int num, int den) {
    VImage g =
        VImage::gaussmat(sigma, 0.1, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
    const int w = g.width(), h = g.height();
    const double sum = g.get_double("scale");
    std::vector<double> values(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            values[static_cast<size_t>(y) * w + x] = -num * g.getpoint(x, y)[0];
    values[static_cast<size_t>(h / 2) * w + w / 2] += (num + den) * sum;
    return intMask(w, h, values, den * sum);
}

Status sharpenOnce(Image& image) {
    // Fine detail gains half its contrast again; pixel noise grows less than with a 3x3 kernel.
    static const VImage m = unsharpMask(0.8, 1, 2);
    return onColourNative(image, "sharpen", [](const VImage& c) { return convInt(c, m); });
}

Status smoothOnce(Image& image) {
    // The mean of the 3 x 3 neighbourhood, as two 3-tap passes.
    static const VImage m = intMask(3, 1, {1, 1, 1}, 3);
    return onColourNative(image, "smooth", [](const VImage& c) {
        return c.convsep(m, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
    });
}

Status noiseOnce(Image& image) {
    // A new grain every call, so repeated passes add up instead of repeating one pattern. The
    // grain is whole sample steps, so the sum stays in integer arithmetic.
    return onColourNative(image, "noise", [](const VImage& c) {
        const double unit = effects::sampleMax(c.format()) / 255.0;
        VImage grain = effects::noiseLike(c.width(), c.height(), c.bands(), 12.0 * unit);
        if (c.format() == VIPS_FORMAT_UCHAR || c.format() == VIPS_FORMAT_USHORT)
            grain = grain.round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_INT);
        return c + grain;
    });
}

Status dilateOnce(Image& image) {
    return onColourNative(image, "dilate", [](const VImage& c) { return c.rank(3, 3, 8); });
}

Status erodeOnce(Image& image) {
    return onColourNative(image, "erode", [](const VImage& c) { return c.rank(3, 3, 0); });
}

Status edgeEnhanceOnce(Image& image) {
    // Broader than Sharpen: outlines of shapes get a light and a dark rim (the pixel plus its
    // difference from a wide blur, in integer arithmetic).
    return onColourNative(image, "edge enhance",
                          [](const VImage& c) { return (c + c) - gaussian(c, 2.0); });
}

Status embossOnce(Image& image, Argb color) {
    return onColourNative(image, "emboss", [&](const VImage& c) {
        // Light from the top left; flat areas take the given colour.
        const double unit = effects::sampleMax(c.format()) / 255.0;
        VImage out = convInt(c, intMask(3, 3, {-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128.0 * unit));
        if (c.bands() >= 3) {
            std::vector<double> shift = {(color.red - 128.0) * unit, (color.green - 128.0) * unit,
                                         (color.blue - 128.0) * unit};
            shift.resize(static_cast<size_t>(c.bands()), 0.0);
            if (shift[0] != 0 || shift[1] != 0 || shift[2] != 0)
                out = out.linear(std::vector<double>(shift.size(), 1.0), shift).cast(c.format());
        } else if (color.red != 128 || color.green != 128 || color.blue != 128) {
            const double grey = 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue;
            out = (out + (grey - 128.0) * unit).cast(c.format());
        }
        return out;
    });
}

Status relief(Image& image) {
    // The picture keeps its colours and gains the emboss shading.
    return onColourNative(image, "relief", [](const VImage& c) {
        return convInt(c, intMask(3, 3, {-4, -2, 0, -2, 4, 2, 0, 2, 4}, 4));
    });
}

Status despeckle(Image& image) {
    return onColourNative(image, "despeckle", [](const VImage& c) { return c.rank(3, 3, 4); });
}

Status soften(Image& image, int level) {
    level = std::clamp(level, 0, 100);
    if (level == 0)
        return {};
    const double sigma = 0.5 + level * 0.03;
    return onColourNative(image, "soften", [&](const VImage& c) { return gaussian(c, sigma); });
}

} // namespace vx::imaging
