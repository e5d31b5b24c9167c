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

// Runs a one-pass effect `passes` times.
template <typename Pass> static Status repeated(int passes, Pass pass) {
    for (int p = 0; p < passes; ++p)
        if (Status status = pass(); !status)
            return status;
    return {};
}

Status blur(Image& image, int passes) {
    if (passes <= 0)
        return {};
    const double sigma = 1.5 * std::sqrt(double(passes));
    return onColourNative(image, "blur", [&](const VImage& c) { return gaussian(c, sigma); });
}

Status aqua(Image& image, int passes) {
    if (passes <= 0)
        return {};
    // Under water: softer, and tinted a little more towards sea blue with every pass. One pass
    // is a [1 2 1] blur and a 12 % mix with the tint; n passes are a gaussian of the same
    // spread and the mix compounded.
    const double keep = std::pow(0.88, passes);
    return effects::onColourNative(image, "aqua", [&](const VImage& c) {
        VImage soft = gaussian(c, std::sqrt(passes / 2.0));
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
    // 3x3 kernel. Passes are repeated: clipping between them is part of the look.
    static const VImage m = unsharpMask(0.8, 1, 2);
    return repeated(passes, [&] {
        return onColourNative(image, "sharpen", [](const VImage& c) { return convInt(c, m); });
    });
}

Status smooth(Image& image, int passes) {
    if (passes <= 0)
        return {};
    // The mean of the 3 x 3 neighbourhood; n passes are the [1 1 1] row convolved with itself
    // n times, applied across and down.
    std::vector<double> row = {1.0};
    for (int p = 0; p < passes; ++p) {
        std::vector<double> next(row.size() + 2, 0.0);
        for (size_t i = 0; i < row.size(); ++i)
            for (size_t k = 0; k < 3; ++k)
                next[i + k] += row[i];
        row = next;
    }
    const VImage m = effects::mask(static_cast<int>(row.size()), 1, row, std::pow(3.0, passes));
    return onColourNative(image, "smooth", [&](const VImage& c) {
        // Integer sums fit 32 bits for 8-bit samples only.
        const auto precision =
            c.format() == VIPS_FORMAT_UCHAR ? VIPS_PRECISION_INTEGER : VIPS_PRECISION_FLOAT;
        return c.convsep(m, VImage::option()->set("precision", precision));
    });
}

Status noise(Image& image, int passes) {
    if (passes <= 0)
        return {};
    // Independent grain of each pass adds up to one grain sqrt(n) times as strong. The grain is
    // whole sample steps, so the sum stays in integer arithmetic.
    const double sigma = 12.0 * std::sqrt(double(passes));
    return onColourNative(image, "noise", [&](const VImage& c) {
        const double unit = effects::sampleMax(c.format()) / 255.0;
        const bool integer = c.format() == VIPS_FORMAT_UCHAR || c.format() == VIPS_FORMAT_USHORT;
        VImage grain =
            effects::noiseLike(c.width(), c.height(), c.bands(), sigma * unit, 0.0, integer);
        return c + grain;
    });
}

Status dilate(Image& image, int passes) {
    if (passes <= 0)
        return {};
    // The brightest sample of the (2n+1)-square window, across then down.
    const int n = 2 * passes + 1;
    return onColourNative(image, "dilate",
                          [&](const VImage& c) { return c.rank(n, 1, n - 1).rank(1, n, n - 1); });
}

Status erode(Image& image, int passes) {
    if (passes <= 0)
        return {};
    const int n = 2 * passes + 1;
    return onColourNative(image, "erode",
                          [&](const VImage& c) { return c.rank(n, 1, 0).rank(1, n, 0); });
}

Status edgeEnhance(Image& image, int passes) {
    // Outlines of shapes get a light and a dark rim.
    static const VImage m = intMask(3, 3, {-1, -1, -1, -1, 40, -1, -1, -1, -1}, 32);
    return repeated(passes, [&] {
        return onColourNative(image, "edge enhance", [](const VImage& c) { return convInt(c, m); });
    });
}

Status emboss(Image& image, Argb color, int passes) {
    return repeated(passes, [&] {
        return onColourNative(image, "emboss", [&](const VImage& c) {
            // Light from the top left; flat areas take the given colour.
            const double unit = effects::sampleMax(c.format()) / 255.0;
            VImage out = convInt(c, intMask(3, 3, {-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128.0 * unit));
            if (c.bands() >= 3) {
                std::vector<double> shift = {(color.red - 128.0) * unit,
                                             (color.green - 128.0) * unit,
                                             (color.blue - 128.0) * unit};
                shift.resize(static_cast<size_t>(c.bands()), 0.0);
                if (shift[0] != 0 || shift[1] != 0 || shift[2] != 0)
                    out =
                        out.linear(std::vector<double>(shift.size(), 1.0), shift).cast(c.format());
            } else if (color.red != 128 || color.green != 128 || color.blue != 128) {
                const double grey = 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue;
                out = (out + (grey - 128.0) * unit).cast(c.format());
            }
            return out;
        });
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
