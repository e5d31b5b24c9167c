#include "platform/imaging/effects/EffectSupport.h"
#include "platform/imaging/internal/VipsCall.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

namespace vx::imaging::effects {

using vips::VImage;

static double scaleOf(VipsBandFormat format) {
    switch (format) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_CHAR:
        return 1.0;
    case VIPS_FORMAT_USHORT:
    case VIPS_FORMAT_SHORT:
        return 257.0;
    case VIPS_FORMAT_FLOAT:
    case VIPS_FORMAT_DOUBLE:
    case VIPS_FORMAT_COMPLEX:
    case VIPS_FORMAT_DPCOMPLEX:
        return 1.0 / 255.0; // float images hold 0..1
    default:
        return 65537.0; // 32-bit integers, rarely seen
    }
}

static bool isIntegerFormat(VipsBandFormat format) {
    return !vips_band_format_isfloat(format);
}

WorkImage takeApart(const VImage& in) {
    WorkImage work;
    work.format = in.format();
    work.interpretation = in.interpretation();
    work.scale = scaleOf(work.format);
    VImage colour = in;
    if (in.has_alpha() && in.bands() > 1) {
        work.alpha = in.extract_band(in.bands() - 1);
        colour = in.extract_band(0, VImage::option()->set("n", in.bands() - 1));
    }
    colour = colour.cast(VIPS_FORMAT_FLOAT);
    if (work.scale != 1.0)
        colour = colour * (1.0 / work.scale);
    work.colour = colour;
    return work;
}

VImage putTogether(const WorkImage& work, const VImage& colourIn) {
    VImage colour = colourIn.cast(VIPS_FORMAT_FLOAT);
    if (work.scale != 1.0)
        colour = colour * work.scale;
    if (isIntegerFormat(work.format)) {
        // cast truncates and clips; add a half to round to the nearest sample.
        colour = (colour + 0.5).cast(work.format);
    } else {
        colour = colour.cast(work.format);
    }
    VipsInterpretation interpretation = work.interpretation;
    if (work.colour.bands() == 1 && colour.bands() >= 3)
        interpretation = work.format == VIPS_FORMAT_USHORT ? VIPS_INTERPRETATION_RGB16
                                                           : VIPS_INTERPRETATION_sRGB;
    VImage out = colour;
    if (work.alpha)
        out = out.bandjoin(*work.alpha);
    return out.copy(VImage::option()->set("interpretation", interpretation));
}

VImage asColour(const VImage& in) {
    const bool alpha = in.has_alpha() && in.bands() > 1;
    const int colourBands = alpha ? in.bands() - 1 : in.bands();
    if (colourBands >= 3)
        return in;
    const VImage grey = in.extract_band(0);
    VImage out = grey.bandjoin(grey).bandjoin(grey);
    if (alpha)
        out = out.bandjoin(in.extract_band(in.bands() - 1));
    return out.copy(VImage::option()->set("interpretation", in.format() == VIPS_FORMAT_USHORT
                                                                ? VIPS_INTERPRETATION_RGB16
                                                                : VIPS_INTERPRETATION_sRGB));
}

static Status guarded(Image& image, const char* step,
                      const std::function<VImage(const VImage&)>& op) {
    if (image.isNull())
        return Status::failure(std::string(step) + ": no image");
    const VImage input = detail::ImageAccess::vips(image);
    const auto apply = [&]() -> Status {
        try {
            // Every effect's result is computed once, here: effects that read their input
            // several times (neighbourhoods, pixel moves, repeated passes) would otherwise
            // recompute everything before them for every read. It also makes failures show at
            // this step.
            detail::ImageAccess::set(image, op(input).copy_memory());
            return {};
        } catch (const vips::VError& e) {
            return Status::failure(std::string(step) + ": " + detail::vipsReason(e.what()));
        }
    };
    if (detail::readableAgain(input))
        return detail::repeatableVipsCall(apply);
    const detail::VipsCall call;
    return apply();
}

Status onColour(Image& image, const char* step, const std::function<VImage(const VImage&)>& op) {
    return guarded(image, step, [&](const VImage& in) {
        const WorkImage work = takeApart(in);
        return putTogether(work, op(work.colour));
    });
}

Status onColourAsRgb(Image& image, const char* step,
                     const std::function<VImage(const VImage&)>& op) {
    return guarded(image, step, [&](const VImage& in) {
        const WorkImage work = takeApart(in);
        VImage colour = work.colour.bands() < 3 ? toBands(work.colour, 3) : work.colour;
        return putTogether(work, op(colour));
    });
}

Status onWhole(Image& image, const char* step, const std::function<VImage(const VImage&)>& op) {
    return guarded(image, step, op);
}

VImage luma(const VImage& colour) {
    if (colour.bands() < 3)
        return colour.extract_band(0);
    return colour.extract_band(0) * 0.299 + colour.extract_band(1) * 0.587 +
           colour.extract_band(2) * 0.114;
}

VImage toBands(const VImage& one, int bands) {
    if (bands <= 1)
        return one;
    std::vector<VImage> copies(static_cast<size_t>(bands), one);
    return VImage::bandjoin(copies);
}

VImage mask(int width, int height, const std::vector<double>& values, double scale) {
    VImage m = VImage::new_matrix(width, height, const_cast<double*>(values.data()),
                                  static_cast<int>(values.size()));
    m.set("scale", scale);
    m.set("offset", 0.0);
    return m;
}

VImage convolve3(const VImage& in, const std::vector<double>& values, double scale) {
    // Extend the edges so the border pixels see themselves, not black.
    VImage padded = in.embed(1, 1, in.width() + 2, in.height() + 2,
                             VImage::option()->set("extend", VIPS_EXTEND_COPY));
    VImage out = padded.conv(mask(3, 3, values, scale),
                             VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    return out.extract_area(1, 1, in.width(), in.height());
}

VImage coordX(const VImage& in) {
    return VImage::xyz(in.width(), in.height()).extract_band(0).cast(VIPS_FORMAT_FLOAT);
}

VImage coordY(const VImage& in) {
    return VImage::xyz(in.width(), in.height()).extract_band(1).cast(VIPS_FORMAT_FLOAT);
}

static VImage clampTo(const VImage& v, double high) {
    VImage low = (v < 0.0).ifthenelse(0.0, v);
    return (low > high).ifthenelse(high, low);
}

VImage remapUnclamped(const VImage& in, const VImage& index) {
    return in.mapim(index, VImage::option()
                               ->set("interpolate", vips::VInterpolate::new_from_name("bilinear"))
                               ->set("extend", VIPS_EXTEND_COPY));
}

VImage remap(const VImage& in, const VImage& mapX, const VImage& mapY) {
    // Coordinates that fall outside take the nearest edge pixel.
    return remapUnclamped(
        in, clampTo(mapX, in.width() - 1.0).bandjoin(clampTo(mapY, in.height() - 1.0)));
}

VImage remapWithin(const VImage& in, int margin, const VImage& mapX, const VImage& mapY) {
    // Padding the picture by copying its edges lets displaced coordinates fall outside without
    // a per-pixel clamp; the displacement must stay within the margin.
    VImage padded = in.embed(margin, margin, in.width() + 2 * margin, in.height() + 2 * margin,
                             VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return remapUnclamped(padded, (mapX + double(margin)).bandjoin(mapY + double(margin)));
}

} // namespace vx::imaging::effects

namespace vx::imaging::effects {

double sampleMax(VipsBandFormat format) {
    return 255.0 * scaleOf(format);
}

Status onColourNative(Image& image, const char* step,
                      const std::function<VImage(const VImage&)>& op) {
    return guarded(image, step, [&](const VImage& in) {
        VImage colour = in;
        std::optional<VImage> alpha;
        if (in.has_alpha() && in.bands() > 1) {
            alpha = in.extract_band(in.bands() - 1);
            colour = in.extract_band(0, VImage::option()->set("n", in.bands() - 1));
        }
        VImage out = op(colour);
        if (out.format() != in.format()) {
            if (isIntegerFormat(in.format()) && !isIntegerFormat(out.format()))
                out = out + 0.5;
            out = out.cast(in.format());
        }
        if (alpha)
            out = out.bandjoin(*alpha);
        return out.copy(VImage::option()->set("interpretation", in.interpretation()));
    });
}

VImage intMask(int width, int height, const std::vector<double>& values, double scale,
               double offset) {
    VImage m = VImage::new_matrix(width, height, const_cast<double*>(values.data()),
                                  static_cast<int>(values.size()));
    m.set("scale", scale);
    m.set("offset", offset);
    return m;
}

} // namespace vx::imaging::effects

namespace vx::imaging::effects {

int freshSeed() {
    // splitmix64 over a counter: well-spread seeds, no shared generator state to lock.
    static std::atomic<std::uint64_t> counter{0x9E3779B97F4A7C15ull};
    std::uint64_t z = counter.fetch_add(0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<int>(z & 0x7FFFFFFF);
}

} // namespace vx::imaging::effects

namespace vx::imaging::effects {

VImage remapSmooth(const VImage& in, const CoordinateMap& map) {
    constexpr int step = 8;
    const int gw = (in.width() + step - 1) / step + 1, gh = (in.height() + step - 1) / step + 1;
    VImage grid = VImage::xyz(gw, gh).cast(VIPS_FORMAT_FLOAT) * double(step);
    auto [mx, my] = map(grid.extract_band(0), grid.extract_band(1));
    // Small: compute it once rather than on every request of the interpolation below. Clamped
    // here, the interpolated map stays inside the picture too.
    VImage coarse = clampTo(mx, in.width() - 1.0)
                        .bandjoin(clampTo(my, in.height() - 1.0))
                        .cast(VIPS_FORMAT_FLOAT)
                        .copy_memory();
    VImage full =
        coarse.affine({double(step), 0.0, 0.0, double(step)},
                      VImage::option()
                          ->set("interpolate", vips::VInterpolate::new_from_name("bilinear"))
                          ->set("oarea", std::vector<int>{0, 0, in.width(), in.height()}));
    return remapUnclamped(in, full);
}

VImage noiseLike(int width, int height, int bands, double sigma, double limit, bool wholeSteps) {
    constexpr int tw = 1031, th = 1021; // primes: no simple relation to the picture's size
    std::vector<VImage> planes;
    for (int b = 0; b < bands; ++b)
        planes.push_back(VImage::gaussnoise(
            tw, th,
            VImage::option()->set("sigma", sigma)->set("mean", 0.0)->set("seed", freshSeed())));
    VImage tile = VImage::bandjoin(planes);
    if (limit > 0)
        tile = clampTo(tile + limit, 2 * limit) - limit;
    if (wholeSteps)
        tile = tile.round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_INT);
    tile = tile.copy_memory();
    const int ox = freshSeed() % tw, oy = freshSeed() % th;
    VImage tiled = tile.replicate((width + ox) / tw + 1, (height + oy) / th + 1);
    return tiled.extract_area(ox, oy, width, height);
}

VImage throughCurve(const VImage& c, const std::function<VImage(const VImage&)>& curve) {
    const VipsBandFormat format = c.format();
    if (format != VIPS_FORMAT_UCHAR && format != VIPS_FORMAT_USHORT) {
        const double scale = scaleOf(format);
        return curve(c.cast(VIPS_FORMAT_FLOAT) * (1.0 / scale)) * scale;
    }
    const bool deep = format == VIPS_FORMAT_USHORT;
    const double scale = deep ? 257.0 : 1.0;
    VImage values =
        VImage::identity(VImage::option()->set("ushort", deep)).cast(VIPS_FORMAT_FLOAT) *
        (1.0 / scale);
    VImage lut = (curve(values) * scale + 0.5).cast(format).copy_memory();
    return c.maplut(lut);
}

Status onColourCurve(Image& image, const char* step,
                     const std::function<VImage(const VImage&)>& curve) {
    return onColourNative(image, step, [&](const VImage& c) { return throughCurve(c, curve); });
}

} // namespace vx::imaging::effects
