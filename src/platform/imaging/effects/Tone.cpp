// Effects that change each pixel on its own (and Pixelize, Remove Border): colour maps,
// inversions, scan lines, red-eye repair.

#include "platform/imaging/Effects.h"
#include "platform/imaging/effects/EffectSupport.h"

#include <algorithm>
#include <cmath>

namespace vx::imaging {

using effects::luma;
using effects::toBands;
using vips::VImage;

Status fire(Image& image) {
    // Brightness becomes heat: black, deep red, orange, yellow, white.
    return effects::onColourAsRgb(
        image, "fire",
        [](const VImage& c) {
            VImage l = luma(c) * 3.0;
            return (l).bandjoin(l - 255.0).bandjoin(l - 510.0);
        },
        effects::Reach::Pixel);
}

Status sepia(Image& image) {
    return effects::onColourAsRgb(
        image, "sepia",
        [](const VImage& c) {
            std::vector<double> m = {0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131};
            return c.extract_band(0, VImage::option()->set("n", 3))
                .recomb(VImage::new_matrix(3, 3, m.data(), 9));
        },
        effects::Reach::Pixel);
}

Status grayscale(Image& image) {
    return effects::onColourGrey(image, "grayscale", [](const VImage& c) { return luma(c); });
}

Status negative(Image& image) {
    return effects::onColourCurve(image, "negative", [](const VImage& c) { return 255.0 - c; });
}

Status scanLine(Image& image) {
    // Dark bands across the picture like the lines of an old screen; about 200 line pairs
    // over the height, at least one pixel each.
    return effects::onColour(
        image, "scanline",
        [](const VImage& c) {
            const int half = std::max(1, c.height() / 400);
            VImage y = effects::coordY(c).cast(VIPS_FORMAT_INT);
            VImage dark = (y % (2 * half)) >= half;
            return c * dark.ifthenelse(0.45, 1.0);
        },
        effects::Reach::Pixel);
}

Status redEyeCorrection(Image& image) {
    // Pixels whose red clearly outweighs green and blue lose that red.
    return effects::onColour(
        image, "red eye correction",
        [](const VImage& c) {
            if (c.bands() < 3)
                return c;
            VImage r = c.extract_band(0), g = c.extract_band(1), b = c.extract_band(2);
            VImage other = (g > b).ifthenelse(g, b);
            VImage isRed = (r > 80.0) & (r > other * 1.8);
            VImage fixedRed = (g + b) * 0.5;
            VImage out = isRed.ifthenelse(fixedRed, r).bandjoin(g).bandjoin(b);
            if (c.bands() > 3)
                out = out.bandjoin(c.extract_band(3, VImage::option()->set("n", c.bands() - 3)));
            return out;
        },
        effects::Reach::Pixel);
}

Status pixelize(Image& image) {
    // Square blocks of the average colour, about 80 across the longer side.
    return effects::onWhole(image, "pixelize", [](const VImage& in) {
        const int block =
            std::max(2, static_cast<int>(std::lround(std::max(in.width(), in.height()) / 80.0)));
        if (in.width() < block || in.height() < block)
            return in;
        VImage small = in.shrink(block, block);
        VImage big = small.zoom(block, block);
        if (big.width() > in.width() || big.height() > in.height())
            big = big.extract_area(0, 0, std::min(big.width(), in.width()),
                                   std::min(big.height(), in.height()));
        if (big.width() < in.width() || big.height() < in.height())
            big = big.embed(0, 0, in.width(), in.height(),
                            VImage::option()->set("extend", VIPS_EXTEND_COPY));
        return big.cast(in.format())
            .copy(VImage::option()->set("interpretation", in.interpretation()));
    });
}

Status removeBorder(Image& image) {
    // The frame is whatever has the colour of the top-left pixel (small differences from JPEG
    // noise included); a picture that is all frame stays as it is.
    return effects::onWhole(image, "remove border", [](const VImage& in) {
        VImage colour = in;
        if (in.has_alpha() && in.bands() > 1)
            colour = in.extract_band(0, VImage::option()->set("n", in.bands() - 1));
        std::vector<double> background = colour.getpoint(0, 0);
        const double threshold = 12.0 * effects::sampleMax(in.format()) / 255.0;
        int top = 0, width = 0, height = 0;
        const int left = colour.find_trim(
            &top, &width, &height,
            VImage::option()->set("background", background)->set("threshold", threshold));
        if (width <= 0 || height <= 0)
            return in;
        return in.extract_area(left, top, width, height);
    });
}

} // namespace vx::imaging
