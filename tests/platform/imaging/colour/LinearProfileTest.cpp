// 16-bit photos in linear-light profiles (as raw developers export them) written to 8-bit
// formats that keep profiles: compared with lcms2's own transform of the source to 8-bit sRGB,
// they must not show the banding of 8-bit steps taken in linear light.

#include "platform/imaging/Colour.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Writers.h"
#include "platform/imaging/internal/VipsStart.h"
#include "support/IccProfiles.h"
#include "support/TempDir.h"

#include <string>
#include <vector>
#include <vips/vips8>

namespace vx::test {
namespace {

using vips::VImage;

// Dark tones, where linear 8-bit steps are coarsest: linear values 0 .. 0.06 (sRGB levels
// 0 .. about 70) across, a little colour down, 256 x 64, 16-bit.
VImage shadowRamp() {
    const VImage xy = VImage::xyz(256, 64);
    const VImage base = xy[0] * (0.06 * 65535.0 / 255.0);
    const VImage tint = xy[1] * (0.004 * 65535.0 / 63.0);
    return base.bandjoin(base + tint)
        .bandjoin(base * 0.8)
        .cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}

std::vector<char> profileBytes(const VImage& image) {
    const void* data = nullptr;
    size_t size = 0;
    if (!vips_image_get_typeof(image.get_image(), VIPS_META_ICC_NAME) ||
        vips_image_get_blob(image.get_image(), VIPS_META_ICC_NAME, &data, &size) != 0)
        return {};
    return {static_cast<const char*>(data), static_cast<const char*>(data) + size};
}

VImage toSrgb8(const VImage& image) {
    return image.icc_transform("srgb", VImage::option()
                                           ->set("intent", VIPS_INTENT_RELATIVE)
                                           ->set("black_point_compensation", true)
                                           ->set("embedded", true)
                                           ->set("depth", 8));
}

double maxError(const VImage& a, const VImage& b) {
    return (a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().max();
}

class LinearProfileTest : public TempDirTest {
protected:
    static void SetUpTestSuite() { vx::imaging::detail::ensureVipsModules(); }
    std::string file(const std::string& name) const {
        return path(QString::fromStdString(name)).toStdString();
    }
};

TEST_F(LinearProfileTest, EightBitOutputsMatchTheColourManagedReference) {
    struct Profile {
        const char* name;
        std::vector<char> bytes;
    };
    const Profile profiles[] = {
        {"rec2020-linear",
         rgbProfile({{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}, 1.0)},
        {"ap1-linear", rgbProfile({{0.713, 0.293, 1}, {0.165, 0.830, 1}, {0.128, 0.044, 1}}, 1.0)},
    };
    const struct {
        const char* extension;
        imaging::OutputFormat format;
        double tolerance; // the encoder's own loss on top of the transform's level
    } outputs[] = {
        {".png", imaging::OutputFormat::Png, 1.0},
        {".jpg", imaging::OutputFormat::Jpeg, 6.0},
    };
    for (const Profile& p : profiles) {
        const std::string source = file(std::string(p.name) + ".png");
        VImage tagged = shadowRamp().copy();
        vips_image_set_blob_copy(tagged.get_image(), VIPS_META_ICC_NAME, p.bytes.data(),
                                 p.bytes.size());
        tagged.write_to_file(source.c_str());
        const VImage reference = toSrgb8(VImage::new_from_file(source.c_str()));
        auto loaded = imaging::loadImage(source);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        // The profile is not kept as it is: its encoding would band at 8 bits.
        EXPECT_FALSE(imaging::keepsProfile(loaded.value(), imaging::OutputFormat::Png, {}));

        for (const auto& o : outputs) {
            SCOPED_TRACE(std::string(p.name) + o.extension);
            const std::string out = file(std::string("out-") + p.name + o.extension);
            ASSERT_TRUE(imaging::writeImage(loaded.value(), out, o.format).ok());
            const VImage back = VImage::new_from_file(out.c_str());
            // The pixels are sRGB and say so.
            const std::vector<char> kept = profileBytes(back);
            ASSERT_FALSE(kept.empty());
            EXPECT_NE(kept, p.bytes);
            EXPECT_LE(maxError(toSrgb8(back), reference), o.tolerance + 1.0);
            EXPECT_LE(maxError(back, reference), o.tolerance + 1.0);
        }
    }
}

// A photo with a gamma-encoded profile keeps it (the colours in its own space), and an 8-bit
// photo with a linear profile too: it has no finer steps to lose.
TEST_F(LinearProfileTest, OtherTaggedPhotosKeepTheirProfile) {
    const struct {
        const char* name;
        std::vector<char> profile;
        bool deep;
    } cases[] = {
        {"adobe-16", adobeRgbProfile(), true},
        {"linear-8", rgbProfile({{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}, 1.0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VImage image = shadowRamp();
        if (!c.deep)
            image = (image / 257)
                        .cast(VIPS_FORMAT_UCHAR)
                        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        image = image.copy();
        vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, c.profile.data(),
                                 c.profile.size());
        const std::string source = file(std::string(c.name) + ".png");
        image.write_to_file(source.c_str());
        auto loaded = imaging::loadImage(source);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_TRUE(imaging::keepsProfile(loaded.value(), imaging::OutputFormat::Png, {}));
    }
}

} // namespace
} // namespace vx::test
