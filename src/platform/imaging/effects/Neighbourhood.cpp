// Effects that look at each pixel's neighbours: blurs, sharpening, rank filters, emboss.

#include "platform/imaging/Effects.h"
#include "platform/imaging/effects/EffectSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>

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

// The blur of one pass: a gaussian of this spread, its mask cut where it falls below a fifth.
constexpr double kBlurSigma = 1.5;

Status blur(Image& image, int passes) {
    return effects::inPasses(image, "blur", passes,
                             [](const VImage& c) { return gaussian(c, kBlurSigma); });
}

Status aqua(Image& image, int passes) {
    // Under water: softer, and tinted a little more towards sea blue with every pass. One pass
    // is a [1 2 1] blur and a 12 % mix with the tint.
    return effects::inPasses(image, "aqua", passes, [](const VImage& c) {
        const double keep = 0.88;
        VImage soft = gaussian(c, std::sqrt(0.5));
        std::vector<double> tint = {0.0, 150.0 * (1 - keep), 200.0 * (1 - keep)};
        if (c.bands() < 3)
            tint = {140.0 * (1 - keep)};
        tint.resize(static_cast<size_t>(c.bands()), 0.0);
        return effects::throughCurve(soft, [&](const VImage& v) {
            return v.linear(std::vector<double>(tint.size(), keep), tint);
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

Status sharpen(Image& image, int passes) {
    // Fine detail gains half its contrast again per pass; pixel noise grows less than with a
    // 3x3 kernel. Clipping between passes is part of the look.
    static const VImage m = unsharpMask(0.8, 1, 2);
    return effects::inPasses(image, "sharpen", passes,
                             [](const VImage& c) { return convInt(c, m); });
}

Status smooth(Image& image, int passes) {
    // The mean of the 3 x 3 neighbourhood, across and down.
    static const VImage m = effects::mask(3, 1, {1.0, 1.0, 1.0}, 3.0);
    return effects::inPasses(image, "smooth", passes, [](const VImage& c) {
        // Integer sums fit 32 bits for 8-bit samples only.
        const auto precision =
            c.format() == VIPS_FORMAT_UCHAR ? VIPS_PRECISION_INTEGER : VIPS_PRECISION_FLOAT;
        return c.convsep(m, VImage::option()->set("precision", precision));
    });
}

Status noise(Image& image, int passes) {
    // Grain of whole sample steps, clipped to the format after every pass.
    constexpr double sigma = 12.0;
    return effects::inPasses(image, "noise", passes, [](const VImage& c) {
        const double unit = effects::sampleMax(c.format()) / 255.0;
        const bool integer = c.format() == VIPS_FORMAT_UCHAR || c.format() == VIPS_FORMAT_USHORT;
        VImage grain =
            effects::noiseLike(c.width(), c.height(), c.bands(), sigma * unit, 0.0, integer);
        return c + grain;
    });
}

// The brightest (or darkest) sample within `radius` along one direction; the edges repeat, so
// the window may reach past them however small the picture.
static VImage extremeAlong(const VImage& c, int radius, bool across, bool brightest) {
    const int n = 2 * radius + 1;
    const int index = brightest ? n - 1 : 0;
    const int w = c.width(), h = c.height();
    const int dx = across ? radius : 0, dy = across ? 0 : radius;
    const VImage padded =
        c.embed(dx, dy, w + 2 * dx, h + 2 * dy, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return padded.rank(across ? n : 1, across ? 1 : n, index).extract_area(dx, dy, w, h);
}

// n passes of a 3 x 3 window are one (2n+1)-square window, the same samples; a window that
// reaches past the far edge from every pixel changes nothing more. The window grows a few
// steps at a time, so that the time stays linear in the passes.
static Status extremePasses(Image& image, const char* step, int passes, bool brightest) {
    if (passes <= 0 || image.isNull())
        return {};
    constexpr int kStep = 16;
    int leftX = std::min(passes, image.width() - 1);
    int leftY = std::min(passes, image.height() - 1);
    const int steps = (std::max(leftX, leftY) + kStep - 1) / kStep;
    // inPasses calls the pass once per step, in order.
    return effects::inPasses(image, step, steps, [&](const VImage& c) {
        const int rx = std::min(kStep, leftX), ry = std::min(kStep, leftY);
        leftX -= rx;
        leftY -= ry;
        VImage v = c;
        if (rx > 0)
            v = extremeAlong(v, rx, true, brightest);
        if (ry > 0)
            v = extremeAlong(v, ry, false, brightest);
        return v;
    });
}

Status dilate(Image& image, int passes) {
    return extremePasses(image, "dilate", passes, true);
}

Status erode(Image& image, int passes) {
    return extremePasses(image, "erode", passes, false);
}

Status edgeEnhance(Image& image, int passes) {
    // Outlines of shapes get a light and a dark rim.
    static const VImage m = intMask(3, 3, {-1, -1, -1, -1, 40, -1, -1, -1, -1}, 32);
    return effects::inPasses(image, "edge enhance", passes,
                             [](const VImage& c) { return convInt(c, m); });
}

Status emboss(Image& image, Argb color, int passes) {
    return effects::inPasses(image, "emboss", passes, [&](const VImage& c) {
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
    level = kPercentRange.clamp(level);
    if (level == 0)
        return {};
    const double sigma = 0.5 + level * 0.03;
    return onColourNative(image, "soften", [&](const VImage& c) { return gaussian(c, sigma); });
}

} // namespace vx::imaging
