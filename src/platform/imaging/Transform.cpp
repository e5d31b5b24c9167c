/*
 * Crops, rotates, flips and frames an Image in place; each function checks its arguments itself
 * and then hands effects::onWhole a step name and a lambda that builds the new libvips picture
 * from the current one. Checks that can end early return before onWhole. A zero rotation and a
 * non-positive border width leave the image untouched and report success, even for a null image,
 * and a non-finite angle does the same.
 */
#include "platform/imaging/Transform.h"

#include "platform/imaging/effects/EffectSupport.h"

#include <cmath>
#include <string>

namespace vx::imaging {

using vips::VImage;

// Images beyond this many pixels are refused rather than allocated (a border of a million
// pixels from a hand-edited project, say).
static constexpr double kMaxPixels = 1u << 30;

Status crop(Image& image, int left, int top, int width, int height) {
    if (image.isNull())
        return Status::failure("crop: no image");
    // The whole rectangle must fit: on a 105-pixel-wide image, left 10 with width 100 reaches 110
    // and is refused before libvips is called.
    if (left < 0 || top < 0 || width < 1 || height < 1 || left + width > image.width() ||
        top + height > image.height())
        return Status::failure("crop: rectangle " + std::to_string(left) + "," +
                               std::to_string(top) + " " + std::to_string(width) + "x" +
                               std::to_string(height) + " lies outside the image");
    return effects::onWhole(
        image, "crop", [&](const VImage& in) { return in.extract_area(left, top, width, height); });
}

Status rotate(Image& image, float degrees) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below, and 450 becomes 90; an infinite
    // or NaN angle yields NaN, which the finiteness test then passes through as success with no
    // change.
    double angle = std::fmod(static_cast<double>(degrees), 360.0);
    if (angle < 0)
        angle += 360.0;
    if (!std::isfinite(angle) || angle == 0.0)
        return {};
    return effects::onWhole(image, "rotate", [&](const VImage& in) {
        // Only exact multiples take the lossless rot path; 90.5 goes through the bicubic rotate
        // below.
        if (angle == 90.0)
            return in.rot(VIPS_ANGLE_D90);
        if (angle == 180.0)
            return in.rot(VIPS_ANGLE_D180);
        if (angle == 270.0)
            return in.rot(VIPS_ANGLE_D270);
        // Black corners; with alpha they are transparent as well.
        std::vector<double> background(static_cast<size_t>(in.bands()), 0.0);
        return in.rotate(angle,
                         VImage::option()
                             ->set("background", background)
                             ->set("interpolate", vips::VInterpolate::new_from_name("bicubic")));
    });
}

Status rotateFlip(Image& image, RotateFlip code) {
    return effects::onWhole(image, "flip", [&](const VImage& in) {
        // Every code other than FlipTopBottom mirrors left to right.
        return in.flip(code == RotateFlip::FlipTopBottom ? VIPS_DIRECTION_VERTICAL
                                                         : VIPS_DIRECTION_HORIZONTAL);
    });
}

Status addBorder(Image& image, int width, Argb color) {
    if (width <= 0)
        return {};
    if (image.isNull())
        return Status::failure("add border: no image");
    // The size is computed in double so the check cannot overflow int: a 1000 x 1000 image with a
    // 20000-pixel border gives 41000 x 41000, about 1.68e9 pixels, above the limit of 2^30 (about
    // 1.07e9), and is refused.
    const double w = image.width() + 2.0 * width, h = image.height() + 2.0 * width;
    if (w * h > kMaxPixels || w > VIPS_MAX_COORD || h > VIPS_MAX_COORD)
        return Status::failure("add border: a border of " + std::to_string(width) +
                               " pixels makes the image too large");
    return effects::onWhole(image, "add border", [&](const VImage& original) {
        // For a colour that isTinted accepts, the picture goes through asColour before its band
        // count is read below.
        const VImage in = effects::isTinted(color.red, color.green, color.blue)
                              ? effects::asColour(original)
                              : original;
        // Scales 0-255 colour values to the format's sample range: if sampleMax gives 65535, unit
        // is 257 and red 255 becomes 65535.
        const double unit = effects::sampleMax(in.format()) / 255.0;
        const int colourBands = in.has_alpha() ? in.bands() - 1 : in.bands();
        std::vector<double> background;
        if (colourBands >= 3) {
            background = {color.red * unit, color.green * unit, color.blue * unit};
            // Colour bands beyond the third are filled with 0.
            background.resize(static_cast<size_t>(colourBands), 0.0);
        } else {
            // Luma weights for a grey picture: pure red 255 gives 76.245.
            const double grey = 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue;
            background.assign(static_cast<size_t>(colourBands), grey * unit);
        }
        if (in.has_alpha())
            background.push_back(color.alpha * unit);
        // The original sits at (width, width) on a canvas grown by width on every side, the margin
        // filled with the background.
        return in.embed(
            width, width, in.width() + 2 * width, in.height() + 2 * width,
            VImage::option()->set("extend", VIPS_EXTEND_BACKGROUND)->set("background", background));
    });
}

} // namespace vx::imaging
