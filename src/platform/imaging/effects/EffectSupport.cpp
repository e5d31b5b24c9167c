#include "platform/imaging/effects/EffectSupport.h"
#include "platform/imaging/StopScope.h"
#include "platform/imaging/internal/VipsCall.h"

#include <algorithm>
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

VImage toStored(const WorkImage& work, const VImage& colourIn) {
    VImage colour = colourIn.cast(VIPS_FORMAT_FLOAT);
    if (work.scale != 1.0)
        colour = colour * work.scale;
    if (isIntegerFormat(work.format)) {
        // cast truncates and clips; add a half to round to the nearest sample.
        return (colour + 0.5).cast(work.format);
    }
    return colour.cast(work.format);
}

VImage putTogether(const WorkImage& work, const VImage& colour) {
    return reassemble(work, toStored(work, colour));
}

VImage reassemble(const WorkImage& work, const VImage& colour) {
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

namespace {

// A result left to be computed on demand carries how many such results are stacked on each
// other (1: it reads pixels that are computed), and whether pixels held in memory are below
// them all. The mark stays on that image object; images made from it do not inherit it.
struct OnDemand {
    int depth = 0; // 0: not a result left on demand
    bool overMemory = false;
};

GQuark onDemandQuark() {
    static const GQuark quark = g_quark_from_static_string("vellumix-effect-on-demand");
    return quark;
}

OnDemand onDemandOf(const VImage& image) {
    const int v = GPOINTER_TO_INT(g_object_get_qdata(G_OBJECT(image.get_image()), onDemandQuark()));
    return {v >> 1, (v & 1) != 0};
}

void markOnDemand(const VImage& image, OnDemand mark) {
    g_object_set_qdata(G_OBJECT(image.get_image()), onDemandQuark(),
                       GINT_TO_POINTER(mark.depth << 1 | (mark.overMemory ? 1 : 0)));
}

// Results stacked on demand before one is computed into memory after all: every read of the
// top one runs each of them again.
constexpr int kMaxOnDemand = 4;

// libvips reports a computation's progress each time a part of the picture is done, on the
// thread that asked for the picture; a kill flag set there ends the computation with a failure.
extern "C" void killWhenAsked(VipsImage* image, VipsProgress*, void* scope) {
    if (static_cast<const StopScope*>(scope)->asks())
        vips_image_set_kill(image, TRUE);
}

} // namespace

VImage computed(const VImage& image) {
    const StopScope* scope = StopScope::current();
    if (!scope || detail::readableAgain(image))
        return image.copy_memory();
    if (scope->asks())
        throw vips::VError("stopped");
    // The picture is written into an image of our own, so that only this computation reports
    // to the handler (the source may be shared with other work).
    VImage memory(vips_image_new_memory());
    VipsImage* target = memory.get_image();
    vips_image_set_progress(target, TRUE);
    const gulong handler =
        g_signal_connect(target, "eval", G_CALLBACK(killWhenAsked), const_cast<StopScope*>(scope));
    const int failed = vips_image_write(image.get_image(), target);
    g_signal_handler_disconnect(target, handler);
    vips_image_set_progress(target, FALSE);
    if (failed)
        throw vips::VError();
    return memory;
}

Status stopped(const char* step) {
    return Status::failure(std::string(step) + ": stopped");
}

namespace {

// Runs an effect. `reach` says what it reads; `resultOnDemand`, that its result is cheap to
// compute again (a lookup table, or bands repeated from a plane the effect computed into
// memory) and is left to be computed on demand: a chain of such effects then holds no
// picture of its own, and nothing is left in them that could fail.
Status guarded(Image& image, const char* step, const std::function<VImage(const VImage&)>& op,
               Reach reach, bool resultOnDemand) {
    if (image.isNull())
        return Status::failure(std::string(step) + ": no image");
    if (StopScope::stopRequested())
        return stopped(step);
    VImage input = detail::ImageAccess::vips(image);
    const bool inMemory = detail::readableAgain(input);
    const OnDemand below = inMemory ? OnDemand{} : onDemandOf(input);
    const bool onDemand = resultOnDemand && below.depth < kMaxOnDemand;
    const auto apply = [&]() -> Status {
        try {
            if (reach == Reach::Area && below.depth > 0 && !detail::readableAgain(input)) {
                // An effect that reads around each pixel reads its input many times and out of
                // order: the stack below is computed once, first, and the pixels under it are
                // let go before this effect's result is made.
                input = computed(input);
                detail::ImageAccess::set(image, input);
            }
            VImage out = op(input);
            if (onDemand) {
                markOnDemand(out, {below.depth + 1, inMemory || below.overMemory});
            } else {
                // Every other effect's result is computed once, here: effects that read their
                // input several times (neighbourhoods, pixel moves, repeated passes) would
                // otherwise recompute everything before them for every read. It also makes
                // failures show at this step.
                out = computed(out);
            }
            detail::ImageAccess::set(image, out);
            return {};
        } catch (const vips::VError& e) {
            // A stop is no failure of the effect: nothing to repeat, no reason to tell.
            if (StopScope::stopRequested())
                return stopped(step);
            return Status::failure(std::string(step) + ": " + detail::vipsReason(e.what()));
        }
    };
    if (inMemory || below.overMemory)
        return detail::repeatableVipsCall(apply);
    const detail::VipsCall call;
    return apply();
}

} // namespace

Status onColour(Image& image, const char* step, const std::function<VImage(const VImage&)>& op,
                Reach reach) {
    return guarded(
        image, step,
        [&](const VImage& in) {
            const WorkImage work = takeApart(in);
            return putTogether(work, op(work.colour));
        },
        reach, false);
}

Status onColourGrey(Image& image, const char* step,
                    const std::function<VImage(const VImage&)>& grey) {
    return guarded(
        image, step,
        [&](const VImage& in) {
            const WorkImage work = takeApart(in);
            // The samples of every colour band are the same: one plane of them is computed
            // into memory, and the bands repeat it.
            const VImage plane = computed(toStored(work, grey(work.colour)));
            return reassemble(work, toBands(plane, work.colour.bands()));
        },
        Reach::Pixel, true);
}

Status onColourAsRgb(Image& image, const char* step, const std::function<VImage(const VImage&)>& op,
                     Reach reach) {
    return guarded(
        image, step,
        [&](const VImage& in) {
            const WorkImage work = takeApart(in);
            VImage colour = work.colour.bands() < 3 ? toBands(work.colour, 3) : work.colour;
            return putTogether(work, op(colour));
        },
        reach, false);
}

Status onWhole(Image& image, const char* step, const std::function<VImage(const VImage&)>& op) {
    return guarded(image, step, op, Reach::Area, false);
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

// Samples cast to the format, rounded to the nearest whole value where it holds whole values.
static VImage inFormat(VImage v, VipsBandFormat format) {
    if (v.format() == format)
        return v;
    if (isIntegerFormat(format) && !isIntegerFormat(v.format()))
        v = v + 0.5;
    return v.cast(format);
}

// The colour bands in their own sample format, as onColourNative runs them.
static Status nativeColour(Image& image, const char* step,
                           const std::function<VImage(const VImage&)>& op, Reach reach,
                           bool resultOnDemand) {
    return guarded(
        image, step,
        [&](const VImage& in) {
            VImage colour = in;
            std::optional<VImage> alpha;
            if (in.has_alpha() && in.bands() > 1) {
                alpha = in.extract_band(in.bands() - 1);
                colour = in.extract_band(0, VImage::option()->set("n", in.bands() - 1));
            }
            VImage out = inFormat(op(colour), in.format());
            if (alpha)
                out = out.bandjoin(*alpha);
            return out.copy(VImage::option()->set("interpretation", in.interpretation()));
        },
        reach, resultOnDemand);
}

Status onColourNative(Image& image, const char* step,
                      const std::function<VImage(const VImage&)>& op, Reach reach) {
    return nativeColour(image, step, op, reach, false);
}

Status inPasses(Image& image, const char* step, int passes,
                const std::function<VImage(const VImage&)>& pass) {
    // Passes computed together give the samples of passes held in memory one by one, since each
    // is cast back to the format; a few together spare a picture in memory per pass, more would
    // recompute the overlaps of neighbourhoods too often.
    constexpr int kTogether = 4;
    for (int done = 0; done < passes;) {
        const int n = std::min(kTogether, passes - done);
        const Status status = onColourNative(image, step, [&](const VImage& c) {
            VImage v = c;
            for (int p = 0; p < n; ++p)
                v = inFormat(pass(v), c.format());
            return v;
        });
        if (!status)
            return status;
        done += n;
    }
    return {};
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
    // Prime sizes (no simple relation to the picture's), or the picture's own when smaller.
    const int tw = std::min(1031, width), th = std::min(1021, height);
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
    // A lookup table per sample costs less to apply again than a picture costs to hold.
    return nativeColour(
        image, step, [&](const VImage& c) { return throughCurve(c, curve); }, Reach::Pixel, true);
}

} // namespace vx::imaging::effects
