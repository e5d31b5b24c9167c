#include "platform/imaging/internal/ColourTransform.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace vx::imaging::detail {

namespace {

using VI = vips::VImage;

bool hasProfile(const vips::VImage& image) {
    return vips_image_get_typeof(image.get_image(), VIPS_META_ICC_NAME) != 0;
}

std::string_view profileBytes(const vips::VImage& image) {
    const void* data = nullptr;
    size_t size = 0;
    if (vips_image_get_blob(image.get_image(), VIPS_META_ICC_NAME, &data, &size) != 0)
        return {};
    return {static_cast<const char*>(data), size};
}

bool isCmyk(const vips::VImage& image) {
    return image.interpretation() == VIPS_INTERPRETATION_CMYK && image.bands() >= 4;
}

// The pixel layouts lcms2 takes through libvips: 8- or 16-bit unsigned samples.
bool integerSamples(const vips::VImage& image) {
    return image.format() == VIPS_FORMAT_UCHAR || image.format() == VIPS_FORMAT_USHORT;
}

bool rgbLayout(const vips::VImage& image) {
    const VipsInterpretation space = image.interpretation();
    return image.bands() >= 3 && image.coding() == VIPS_CODING_NONE &&
           (space == VIPS_INTERPRETATION_sRGB || space == VIPS_INTERPRETATION_RGB16 ||
            space == VIPS_INTERPRETATION_MULTIBAND || space == VIPS_INTERPRETATION_RGB);
}

VI transform(const vips::VImage& in) {
    VI x = in;
    // Colour bands only: lcms2 knows nothing of alpha; extra bands are joined back unchanged.
    const int colourBands = isCmyk(in) ? 4 : 3;
    VI extra;
    if (x.bands() > colourBands) {
        extra = x.extract_band(colourBands, VI::option()->set("n", x.bands() - colourBands));
        x = x.extract_band(0, VI::option()->set("n", colourBands));
    }
    const bool deep = in.format() == VIPS_FORMAT_USHORT;
    VI out = x.icc_transform("srgb", VI::option()
                                         ->set("intent", VIPS_INTENT_RELATIVE)
                                         ->set("black_point_compensation", true)
                                         ->set("embedded", true)
                                         ->set("input_profile", isCmyk(in) ? "cmyk" : "srgb")
                                         ->set("depth", deep ? 16 : 8));
    if (!extra.is_null()) {
        if (extra.format() != out.format())
            extra = deep ? extra.cast(VIPS_FORMAT_USHORT) : extra.cast(VIPS_FORMAT_UCHAR);
        out = out.bandjoin(extra);
    }
    out = out.copy(VI::option()->set("interpretation",
                                     deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB));
    vips_image_remove(out.get_image(), VIPS_META_ICC_NAME);
    return out;
}

// Whether a profile moves the colours of an 8-bit sample cube by at most one level on its way
// to sRGB: then it is an sRGB profile in all but its bytes, and the pixels stay as they are.
bool cubeStaysPut(std::string_view profile) {
    constexpr int steps = 16; // 0, 17, 34, ... 255 on each axis
    const VI index = VI::xyz(steps * steps, steps);
    const VI x = index.extract_band(0);
    const VI r = (x % steps) * 17;
    const VI g = (x / steps) * 17;
    const VI b = index.extract_band(1) * 17;
    VI cube = r.bandjoin(g)
                  .bandjoin(b)
                  .cast(VIPS_FORMAT_UCHAR)
                  .copy(VI::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                  .copy_memory();
    vips_image_set_blob_copy(cube.get_image(), VIPS_META_ICC_NAME, profile.data(), profile.size());
    const VI moved = (transform(cube).cast(VIPS_FORMAT_INT) - cube.cast(VIPS_FORMAT_INT)).abs();
    return moved.max() <= 1.0;
}

// Profiles seen before, by their bytes: a batch meets the same few again and again.
class ProfileVerdicts {
public:
    bool actsAsSrgb(std::string_view profile) {
        const std::string key(profile);
        {
            std::lock_guard lock(mutex_);
            if (auto it = verdicts_.find(key); it != verdicts_.end())
                return it->second;
        }
        bool verdict = false;
        try {
            verdict = cubeStaysPut(profile);
        } catch (const vips::VError&) {
            // A profile lcms2 cannot use describes nothing: the pixels are taken as sRGB, as
            // an untagged picture's are.
            verdict = true;
        }
        std::lock_guard lock(mutex_);
        if (verdicts_.size() >= 32)
            verdicts_.clear();
        verdicts_.emplace(key, verdict);
        return verdict;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, bool> verdicts_;
};

ProfileVerdicts& verdicts() {
    static ProfileVerdicts v;
    return v;
}

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

double s15Fixed16(std::string_view bytes, std::size_t at) {
    return static_cast<std::int32_t>(bigEndian32(bytes, at)) / 65536.0;
}

// The tone curve of one ICC curve tag ('curv' or 'para') at x in 0..1, or nothing for another
// type or a tag cut short.
std::optional<double> curveAt(std::string_view tag, double x) {
    if (tag.size() < 12)
        return std::nullopt;
    const std::string_view type = tag.substr(0, 4);
    if (type == "curv") {
        const std::uint32_t count = bigEndian32(tag, 8);
        if (count == 0)
            return x;
        if (tag.size() < 12 + std::size_t(count) * 2)
            return std::nullopt;
        const auto entry = [&](std::uint32_t i) {
            return ((static_cast<unsigned char>(tag[12 + i * 2]) << 8) |
                    static_cast<unsigned char>(tag[13 + i * 2])) /
                   65535.0;
        };
        if (count == 1)
            return std::pow(x, entry(0) * 65535.0 / 256.0);
        const double position = x * (count - 1);
        const auto below = static_cast<std::uint32_t>(position);
        if (below + 1 >= count)
            return entry(count - 1);
        const double t = position - below;
        return entry(below) * (1 - t) + entry(below + 1) * t;
    }
    if (type == "para") {
        const int function = (static_cast<unsigned char>(tag[8]) << 8) |
                             static_cast<unsigned char>(tag[9]);
        static constexpr int parameters[] = {1, 3, 4, 5, 7};
        if (function < 0 || function > 4 || tag.size() < 12 + 4 * std::size_t(parameters[function]))
            return std::nullopt;
        double p[7] = {1, 1, 0, 0, 0, 0, 0}; // g, a, b, c, d, e, f
        for (int i = 0; i < parameters[function]; ++i)
            p[i] = s15Fixed16(tag, 12 + 4 * i);
        const double g = p[0], a = p[1], b = p[2], c = p[3], d = p[4], e = p[5], f = p[6];
        const auto power = [&](double v) { return v > 0 ? std::pow(v, g) : 0.0; };
        switch (function) {
        case 0:
            return power(x);
        case 1:
            return x >= -b / a ? power(a * x + b) : 0.0;
        case 2:
            return x >= -b / a ? power(a * x + b) + c : c;
        case 3:
            return x >= d ? power(a * x + b) : c * x;
        default:
            return x >= d ? power(a * x + b) + e : c * x + f;
        }
    }
    return std::nullopt;
}

// The bytes of a tag of an ICC profile, or "" when the profile has none or it lies outside.
std::string_view iccTag(std::string_view profile, const char* signature) {
    if (profile.size() < 132)
        return {};
    const std::uint32_t count = bigEndian32(profile, 128);
    for (std::uint32_t i = 0; i < count && 132 + std::size_t(i + 1) * 12 <= profile.size(); ++i) {
        const std::size_t at = 132 + std::size_t(i) * 12;
        if (profile.substr(at, 4) != signature)
            continue;
        const std::uint32_t offset = bigEndian32(profile, at + 4);
        const std::uint32_t size = bigEndian32(profile, at + 8);
        if (offset > profile.size() || size > profile.size() - offset)
            return {};
        return profile.substr(offset, size);
    }
    return {};
}

// A curve is linear when it is proportional to its input down into the deep shadows, where
// 8-bit steps of a linear encoding are visible.
bool linearCurve(std::string_view tag) {
    const std::optional<double> white = curveAt(tag, 1.0);
    if (!white || *white <= 0)
        return false;
    for (const double x : {0.005, 0.02, 0.1, 0.5}) {
        const std::optional<double> y = curveAt(tag, x);
        if (!y || std::abs(*y - x * *white) > 0.05 * x * *white)
            return false;
    }
    return true;
}

} // namespace

bool linearDeepPicture(const vips::VImage& image) {
    const VipsBandFormat format = image.format();
    if (format == VIPS_FORMAT_UCHAR || format == VIPS_FORMAT_CHAR || !rgbLayout(image) ||
        !hasProfile(image))
        return false;
    const std::string_view profile = profileBytes(image);
    for (const char* tag : {"rTRC", "gTRC", "bTRC"}) {
        if (!linearCurve(iccTag(profile, tag)))
            return false;
    }
    return true;
}

bool needsSrgbTransform(const vips::VImage& image) {
    if (!integerSamples(image))
        return false;
    if (isCmyk(image))
        return true;
    if (!rgbLayout(image) || !hasProfile(image))
        return false;
    return !verdicts().actsAsSrgb(profileBytes(image));
}

vips::VImage toSrgbColours(const vips::VImage& image) {
    if (!needsSrgbTransform(image))
        return image;
    return transform(image);
}

bool pngStoresProfile(const vips::VImage& image) {
    if (!hasProfile(image))
        return false;
    // The encoder's own verdict, on one pixel with the same profile.
    VI pixel = VI::black(1, 1, VI::option()->set("bands", 3))
                   .cast(VIPS_FORMAT_UCHAR)
                   .copy(VI::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const std::string_view profile = profileBytes(image);
    vips_image_set_blob_copy(pixel.get_image(), VIPS_META_ICC_NAME, profile.data(), profile.size());
    VipsBlob* png = pixel.pngsave_buffer();
    size_t size = 0;
    const auto* data = static_cast<const char*>(vips_blob_get(png, &size));
    const bool stored = std::string_view(data, size).find("iCCP") != std::string_view::npos;
    vips_area_unref(VIPS_AREA(png));
    return stored;
}

} // namespace vx::imaging::detail
