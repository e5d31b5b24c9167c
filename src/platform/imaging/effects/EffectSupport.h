#pragma once

// Inside the imaging layer only: the common frame of every effect.

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/internal/ImageAccess.h"

#include <functional>
#include <optional>
#include <vector>

namespace vx::imaging::effects {

// An image taken apart for work: its colour bands as float on a 0..255 scale whatever the
// sample depth, and its alpha band untouched.
struct WorkImage {
    vips::VImage colour;
    std::optional<vips::VImage> alpha;
    VipsBandFormat format = VIPS_FORMAT_UCHAR;
    VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB;
    double scale = 1.0; // stored sample = working value * scale
};

WorkImage takeApart(const vips::VImage& in);
// Back to the original depth (rounded, clipped) with the alpha band re-attached. A colour part
// with three bands where the original had one becomes RGB.
vips::VImage putTogether(const WorkImage& work, const vips::VImage& colour);
// The two halves of putTogether: working values back to the original depth, and those samples
// with the alpha band re-attached.
vips::VImage toStored(const WorkImage& work, const vips::VImage& colour);
vips::VImage reassemble(const WorkImage& work, const vips::VImage& storedColour);

// A grey image (with or without alpha) as RGB of the same depth; colour images unchanged.
// Marks drawn in a colour onto a grey photo keep their colour this way.
vips::VImage asColour(const vips::VImage& in);
// Whether a colour has any tint (red, green and blue not all equal).
inline bool isTinted(int red, int green, int blue) {
    return red != green || green != blue;
}

// What an effect reads to make one output pixel: pixels around it or elsewhere
// (neighbourhoods, pixel moves, whole-picture scans), or only the input pixel at the same place.
// Every effect computes its result into memory, apart from those whose result costs less to
// compute again than to hold (onColourCurve, onColourGrey): those leave it to be computed on
// demand by whatever reads it next. A Pixel effect reads such a result as it is; an Area effect
// has it computed into memory first.
enum class Reach { Area, Pixel };

// Runs a colour-band operation on the image: the operation sees float 0..255 colour bands.
Status onColour(Image& image, const char* step,
                const std::function<vips::VImage(const vips::VImage&)>& op,
                Reach reach = Reach::Area);
// As onColour, but grey images are turned to RGB first (for effects whose result is a colour).
Status onColourAsRgb(Image& image, const char* step,
                     const std::function<vips::VImage(const vips::VImage&)>& op,
                     Reach reach = Reach::Area);
// For effects whose colour result is one grey value per pixel: `grey` turns the float 0..255
// colour bands into one band. That plane is computed into memory, and every colour band of the
// result repeats it on demand (a third of the memory of an RGB result, the same samples).
Status onColourGrey(Image& image, const char* step,
                    const std::function<vips::VImage(const vips::VImage&)>& grey);
// Runs an operation on the whole image, all bands together (for pixel moves).
Status onWhole(Image& image, const char* step,
               const std::function<vips::VImage(const vips::VImage&)>& op);

// 0.299 R + 0.587 G + 0.114 B of a 3-band image; the band itself for 1 band.
vips::VImage luma(const vips::VImage& colour);
// Repeats a one-band image to the given number of bands.
vips::VImage toBands(const vips::VImage& one, int bands);
// A float convolution mask.
vips::VImage mask(int width, int height, const std::vector<double>& values, double scale = 1.0);
// A 3x3 convolution on each band, edges extended by copying.
vips::VImage convolve3(const vips::VImage& in, const std::vector<double>& values, double scale);
// Moves pixels: the output pixel (x, y) takes the input at (mapX, mapY), bilinear, edges copied.
vips::VImage remap(const vips::VImage& in, const vips::VImage& mapX, const vips::VImage& mapY);
// Moves pixels by a smooth map: the map is computed from the x and y coordinate images of a
// coarse grid (every 8th pixel) and interpolated up, so per-pixel trigonometry is avoided.
using CoordinateMap = std::function<std::pair<vips::VImage, vips::VImage>(const vips::VImage& x,
                                                                          const vips::VImage& y)>;
vips::VImage remapSmooth(const vips::VImage& in, const CoordinateMap& map);
// A noise image of the given size and bands (gaussian, mean 0), made from one random tile of
// about a megapixel repeated from a random offset: far cheaper than noise for every pixel, and
// the repeat is not visible in grain.
// limit > 0 clips the values to -limit..limit; wholeSteps rounds them to integers (int format).
vips::VImage noiseLike(int width, int height, int bands, double sigma, double limit = 0,
                       bool wholeSteps = false);
// Moves pixels by a two-band map (x, y) that stays inside the picture.
vips::VImage remapUnclamped(const vips::VImage& in, const vips::VImage& index);
// Moves pixels by maps that may reach up to `margin` pixels outside the picture.
vips::VImage remapWithin(const vips::VImage& in, int margin, const vips::VImage& mapX,
                         const vips::VImage& mapY);
// Applies a tone curve to every colour sample (a Pixel effect): f sees float values on the
// 0..255 scale. 8- and 16-bit images go through a lookup table.
Status onColourCurve(Image& image, const char* step,
                     const std::function<vips::VImage(const vips::VImage&)>& curve);
// The samples of c (any format) mapped by a curve on the 0..255 scale; a curve that gives one
// band per band of c maps each band by its own curve. Lookup tables for 8 and 16 bits.
vips::VImage throughCurve(const vips::VImage& c,
                          const std::function<vips::VImage(const vips::VImage&)>& curve);
// Float images of x and y coordinates of the image's size.
vips::VImage coordX(const vips::VImage& in);
vips::VImage coordY(const vips::VImage& in);

} // namespace vx::imaging::effects

namespace vx::imaging::effects {
// Runs an operation on the colour bands in their own sample format (fast integer paths for
// convolutions and rank filters); the result is cast back to that format, alpha re-attached.
Status onColourNative(Image& image, const char* step,
                      const std::function<vips::VImage(const vips::VImage&)>& op,
                      Reach reach = Reach::Area);
// Computes the image into memory, as copy_memory does; under a StopScope the computation ends
// early, throwing, when the scope asks to stop.
vips::VImage computed(const vips::VImage& image);
// The failure of an effect that a StopScope stopped.
Status stopped(const char* step);
// Runs `passes` passes of an operation on the colour bands in their own sample format, each pass
// reading the one before (its result cast back to that format, as if held between passes). A
// few passes are computed together; a StopScope is asked between them.
Status inPasses(Image& image, const char* step, int passes,
                const std::function<vips::VImage(const vips::VImage&)>& pass);
// An integer convolution mask (sum / scale + offset).
vips::VImage intMask(int width, int height, const std::vector<double>& values, double scale,
                     double offset = 0.0);
// The largest sample value of a format (255 for 8 bits, 65535 for 16 bits, 1 for float).
double sampleMax(VipsBandFormat format);
// A seed for libvips' noise generators, unrelated to the previous ones (libvips' noise for
// neighbouring seeds is correlated, which shows as streaks when passes add up).
int freshSeed();
} // namespace vx::imaging::effects
