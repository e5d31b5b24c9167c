// Effects that move pixels: swirl, twirl, waves, the rounded mirror, diffuse.

#include "platform/imaging/Effects.h"
#include "platform/imaging/effects/EffectSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vx::imaging {

using effects::coordX;
using effects::coordY;
using effects::remap;
using vips::VImage;

// Turns every pixel around the centre by an angle (degrees) that depends on its distance.
template <typename AngleOf>
static VImage turnAroundCentre(const VImage& in, AngleOf angleOfDistance) {
    const double cx = (in.width() - 1) / 2.0, cy = (in.height() - 1) / 2.0;
    return effects::remapSmooth(in, [&](const VImage& x, const VImage& y) {
        VImage dx = x - cx, dy = y - cy;
        VImage r = (dx * dx + dy * dy).pow(0.5);
        VImage a = angleOfDistance(r);
        VImage co = a.cos(), si = a.sin();
        return std::pair{dx * co - dy * si + cx, dx * si + dy * co + cy};
    });
}

Status swirl(Image& image, float level) {
    level = kPercentRange.clamp(level);
    if (level == 0)
        return {};
    // A tight whirlpool: up to one and a half turns at the centre, fading out towards the
    // edge of the inscribed circle.
    return effects::onWhole(image, "swirl", [&](const VImage& in) {
        const double radius = std::max(1.0, std::min(in.width(), in.height()) / 2.0);
        const double maxDegrees = level * 5.4;
        return turnAroundCentre(in, [&](const VImage& r) {
            VImage t = 1.0 - r * (1.0 / radius);
            t = (t > 0.0).ifthenelse(t, 0.0);
            return t * t * maxDegrees;
        });
    });
}

Status twirl(Image& image, float level) {
    level = kPercentRange.clamp(level);
    if (level == 0)
        return {};
    // A broad twist the other way: up to one turn at the centre, falling off evenly to the
    // corners, so the whole picture is wrung.
    return effects::onWhole(image, "twirl", [&](const VImage& in) {
        const double radius = std::max(1.0, std::hypot(in.width(), in.height()) / 2.0);
        const double maxDegrees = -level * 3.6;
        return turnAroundCentre(in, [&](const VImage& r) {
            VImage t = 1.0 - r * (1.0 / radius);
            t = (t > 0.0).ifthenelse(t, 0.0);
            return t * maxDegrees;
        });
    });
}

// Wave width in percent sets the wavelength (from 8 pixels up to half the picture), wave height
// in percent the amplitude (up to a twentieth of the picture).
static double waveLength(int width, int extent) {
    return 8.0 + kPercentRange.clamp(width) / 100.0 * extent / 2.0;
}
static double waveAmplitude(int height, int extent) {
    return kPercentRange.clamp(height) / 100.0 * extent / 20.0;
}

// A displacement that varies along one axis only: computed for one line, repeated.
static VImage waveLine(int length, double waveLength, double amplitude) {
    VImage t = VImage::xyz(length, 1).extract_band(0).cast(VIPS_FORMAT_FLOAT);
    return ((t * (360.0 / waveLength)).sin() * amplitude).copy_memory();
}

Status horizontalWave(Image& image, int width, int height) {
    if (height <= 0)
        return {}; // no amplitude: nothing moves, whatever the width
    return effects::onWhole(image, "horizontal wave", [&](const VImage& in) {
        const double length = waveLength(width, in.width());
        const double amplitude = waveAmplitude(height, in.height());
        VImage shift = waveLine(in.width(), length, amplitude).replicate(1, in.height());
        return effects::remapWithin(in, int(amplitude) + 2, coordX(in), coordY(in) + shift);
    });
}

Status verticalWave(Image& image, int width, int height) {
    if (height <= 0)
        return {}; // no amplitude: nothing moves, whatever the width
    return effects::onWhole(image, "vertical wave", [&](const VImage& in) {
        const double length = waveLength(width, in.height());
        const double amplitude = waveAmplitude(height, in.width());
        VImage shift =
            waveLine(in.height(), length, amplitude).rot(VIPS_ANGLE_D90).replicate(in.width(), 1);
        return effects::remapWithin(in, int(amplitude) + 2, coordX(in) + shift, coordY(in));
    });
}

Status mirrorRounded(Image& image, int passes) {
    // A convex mirror: the middle swells, the edges stay where they are. Each pass looks up
    // (x, y) at the mirror map of (x, y).
    for (int p = 0; p < passes; ++p) {
        const Status status = effects::onWhole(image, "mirror rounded", [](const VImage& in) {
            const double cx = (in.width() - 1) / 2.0, cy = (in.height() - 1) / 2.0;
            const double radius = std::max(1.0, std::hypot(cx, cy));
            constexpr double k = 0.06;
            return effects::remapSmooth(in, [&](const VImage& x, const VImage& y) {
                const VImage dx = x - cx, dy = y - cy;
                const VImage f = (dx * dx + dy * dy) * (k / (radius * radius)) + (1.0 - k);
                return std::pair{dx * f + cx, dy * f + cy};
            });
        });
        if (!status)
            return status;
    }
    return {};
}

Status diffuse(Image& image) {
    // Every pixel trades places with a near neighbour: a frosted-glass look.
    return effects::onWhole(image, "diffuse", [](const VImage& in) {
        VImage jitter = effects::noiseLike(in.width(), in.height(), 2, 2.5, 8.0);
        return effects::remapWithin(in, 10, coordX(in) + jitter.extract_band(0),
                                    coordY(in) + jitter.extract_band(1));
    });
}

} // namespace vx::imaging
