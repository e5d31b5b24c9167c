#pragma once

// Photo effects. Each changes the image in place and keeps its size (unless the effect is about
// size), its alpha channel, and its sample depth; grey, RGB and RGBA images of 8 and 16 bits are
// accepted. Levels outside an effect's range are clamped to it; a level of 0 where the range
// starts or centres at 0 leaves the image unchanged. Each effect computes its result into
// memory before it returns (so a failure, a damaged source included, shows in its Status),
// except where holding the result costs more than computing it again: the tone curves
// (Brightness, Contrast, Gamma, Negative) are left to be computed by whatever reads the image
// next, and the grey results (Grayscale, Black and White other than Burke) hold one grey plane
// and repeat it in every colour band. A chain of them adds at most a grey plane to the picture
// it starts from, and gives the samples of a chain that computes every step into memory.
// Colour-producing effects (Color Balance, Fire, Sepia) turn a grey image into an RGB one,
// because their result is a colour.

#include "platform/imaging/EffectRange.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

#include <cstdint>

namespace vx::imaging {

// A colour with alpha, each component 0..255.
struct Argb {
    std::uint8_t alpha = 255;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Argb&, const Argb&) = default;
};

inline Argb argbColor(int alpha, int red, int green, int blue) {
    return {static_cast<std::uint8_t>(alpha), static_cast<std::uint8_t>(red),
            static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)};
}

// Adjustments in kAdjustmentRange (negative darker / flatter / darker midtones).
Status adjustBrightness(Image& image, int level);
Status adjustContrast(Image& image, int level);
Status adjustGamma(Image& image, int level);
// Shifts per channel in kColorShiftRange.
Status adjustColorBalance(Image& image, int red, int green, int blue);
// Hue turn, saturation boost and lightening, each in kPercentRange.
Status adjustHueSaturationLuminosity(Image& image, float hue, float saturation, float luminosity);

enum class BlackAndWhiteMode { Nearest = 1, OrderedDither = 2, Burke = 3 };
static_assert(kBlackAndWhiteModeRange.maximum == static_cast<int>(BlackAndWhiteMode::Burke));
// Pure black and white pixels (in the image's own bands).
Status blackAndWhite(Image& image, BlackAndWhiteMode mode);

// Levels in kPercentRange.
Status soften(Image& image, int level);
Status swirl(Image& image, float level);
Status twirl(Image& image, float level);
// Wave width and height in kPercentRange. A horizontal wave runs along the width (rows bend up
// and down); a vertical wave runs down the height (columns bend left and right).
Status horizontalWave(Image& image, int width, int height);
Status verticalWave(Image& image, int width, int height);

// Effects a filter repeats for its pass count: the samples of `passes` applications in a row
// (0 or less: nothing), in time linear in the passes, and stoppable between passes (see
// StopScope). Dilate and Erode widen their window instead (a 3 x 3 window repeated n times is a
// (2n+1)-square window), up to the size of the picture.
Status blur(Image& image, int passes = 1);
Status aqua(Image& image, int passes = 1);
Status sharpen(Image& image, int passes = 1);
Status smooth(Image& image, int passes = 1);
Status noise(Image& image, int passes = 1);
Status mirrorRounded(Image& image, int passes = 1);
Status dilate(Image& image, int passes = 1);
Status erode(Image& image, int passes = 1);
Status edgeEnhance(Image& image, int passes = 1);
// Relief shading around the given colour (grey 128 gives the classic look).
Status emboss(Image& image, Argb color, int passes = 1);

// Effects without settings.
Status fire(Image& image);
Status sepia(Image& image);
Status relief(Image& image);
Status scanLine(Image& image);
Status grayscale(Image& image);
Status negative(Image& image);
Status diffuse(Image& image);
// Crops away a uniform frame (the colour of the top-left pixel); the image shrinks.
Status removeBorder(Image& image);
Status pixelize(Image& image);
Status redEyeCorrection(Image& image);
Status despeckle(Image& image);

// A generated test photo (sky, sun, hills, a few colour patches, fine lines): for tests, the
// benchmark and the contact sheet. bands 1..4 (2 and 4 carry alpha), bits 8 or 16.
Image makeSamplePhoto(int width, int height, int bands = 3, int bits = 8);

} // namespace vx::imaging
