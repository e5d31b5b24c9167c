// Colour management against libvips' own lcms2 transform: tagged photos are generated with
// embedded profiles, loaded and written by our layer, read back, and compared with
// `icc_transform` of the same file (relative colorimetric, black-point compensation).

#include "platform/imaging/Colour.h"
#include "platform/imaging/Conversion.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Writers.h"
#include "platform/imaging/internal/VipsStart.h"
#include "support/IccProfiles.h"
#include "support/TempDir.h"

#include <algorithm>
#include <iterator>
#include <lcms2.h>
#include <string>
#include <vector>
#include <vips/vips8>

namespace vx::test {
namespace {

using vips::VImage;

std::vector<char> linearSrgbProfile() {
    return rgbProfile({{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}, 1.0);
}

// Every hue at several strengths, greys and deep shadows: 96 x 64.
VImage colourChart(bool deep) {
    const VImage xy = VImage::xyz(96, 64);
    const VImage x = xy[0];
    const VImage y = xy[1];
    VImage r = (x * 2.68) % 256;
    VImage g = (y * 4.05) % 256;
    VImage b = ((x + y) * 1.61) % 256;
    VImage rgb = r.bandjoin(g).bandjoin(b);
    if (deep)
        return (rgb * 257.0)
            .cast(VIPS_FORMAT_USHORT)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    return rgb.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage tagged(VImage image, const std::vector<char>& profile) {
    image = image.copy();
    vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, profile.data(), profile.size());
    return image;
}

std::vector<char> profileOf(const VImage& image) {
    const void* data = nullptr;
    size_t size = 0;
    if (vips_image_get_typeof(image.get_image(), VIPS_META_ICC_NAME) == 0 ||
        vips_image_get_blob(image.get_image(), VIPS_META_ICC_NAME, &data, &size) != 0)
        return {};
    const char* bytes = static_cast<const char*>(data);
    return {bytes, bytes + size};
}

// The reference: libvips' lcms2 transform of the file, straight to 8-bit sRGB.
VImage reference(const std::string& file) {
    const VImage in = VImage::new_from_file(file.c_str());
    const bool cmyk = in.interpretation() == VIPS_INTERPRETATION_CMYK;
    return in.icc_transform("srgb", VImage::option()
                                        ->set("intent", VIPS_INTENT_RELATIVE)
                                        ->set("black_point_compensation", true)
                                        ->set("embedded", true)
                                        ->set("input_profile", cmyk ? "cmyk" : "srgb")
                                        ->set("depth", 8));
}

struct Errors {
    double mean = 0;
    double max = 0;
};
Errors compare(const VImage& a, const VImage& b) {
    const VImage d = (a.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_INT) -
                      b.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_INT))
                         .abs();
    return {d.avg(), d.max()};
}

struct Fixture {
    const char* name; // file written with the profile embedded
    bool deep;        // 16-bit samples
    enum { Adobe, P3, Linear, CmykTagged, CmykBare } kind;
};

class ColourTest : public TempDirTest, public ::testing::WithParamInterface<Fixture> {
protected:
    static void SetUpTestSuite() { vx::imaging::detail::ensureVipsModules(); }
    std::string file(const std::string& name) const {
        return path(QString::fromStdString(name)).toStdString();
    }

    // Draws the fixture and saves it, with its profile, to its file.
    std::string make(const Fixture& f) const {
        const std::string out = file(f.name);
        const auto srgbTo = [](const VImage& in, const char* profile) {
            return in.icc_transform(profile, VImage::option()
                                                 ->set("intent", VIPS_INTENT_RELATIVE)
                                                 ->set("input_profile", "srgb"));
        };
        VImage image;
        switch (f.kind) {
        case Fixture::Adobe:
            image = tagged(colourChart(false), adobeRgbProfile());
            break;
        case Fixture::P3:
            // libvips' built-in Display P3 profile comes with the transform's result.
            image = srgbTo(colourChart(false), "p3");
            break;
        case Fixture::Linear:
            image = tagged(colourChart(true), linearSrgbProfile());
            break;
        case Fixture::CmykTagged:
        case Fixture::CmykBare:
            image = srgbTo(colourChart(false), "cmyk");
            if (f.kind == Fixture::CmykBare) {
                image = image.copy();
                image.remove(VIPS_META_ICC_NAME);
            }
            break;
        }
        image.write_to_file(out.c_str());
        return out;
    }
};

// Metadata cleared (the default), and metadata kept for a format without a profile: the
// written sRGB pixels are those of libvips' transform, within a level.
TEST_P(ColourTest, WrittenPixelsMatchTheReferenceTransform) {
    const Fixture f = GetParam();
    const std::string source = make(f);
    const VImage expected = reference(source);
    auto loaded = imaging::loadImage(source);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    {
        // For the record: how far the pixels are off when the profile is ignored.
        VImage ignored = VImage::new_from_file(source.c_str()).copy();
        ignored.remove(VIPS_META_ICC_NAME);
        ignored = ignored.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR);
        const Errors e = compare(ignored, expected);
        RecordProperty("profile_ignored_mean_error", std::to_string(e.mean));
        RecordProperty("profile_ignored_max_error", std::to_string(e.max));
    }

    struct Case {
        const char* output;
        imaging::OutputFormat format;
        bool keepMetadata;
    };
    for (const Case& c : {Case{"cleared.png", imaging::OutputFormat::Png, false},
                          Case{"cleared.tif", imaging::OutputFormat::Tiff, false},
                          Case{"kept.bmp", imaging::OutputFormat::Bmp, true},
                          Case{"kept.pnm", imaging::OutputFormat::Pnm, true}}) {
        SCOPED_TRACE(std::string(f.name) + " -> " + c.output);
        const imaging::Image image = c.keepMetadata
                                         ? loaded.value()
                                         : imaging::clearMetadata(imaging::toSrgb(loaded.value()));
        const std::string out = file(c.output);
        const imaging::Status written = imaging::writeImage(image, out, c.format);
        ASSERT_TRUE(written.ok()) << written.error();
        const VImage back = VImage::new_from_file(out.c_str());
        EXPECT_TRUE(profileOf(back).empty());
        const Errors e = compare(back, expected);
        EXPECT_LE(e.max, 1.0) << "mean " << e.mean;
        RecordProperty(std::string(c.output) + "_mean_error", std::to_string(e.mean));
    }
}

INSTANTIATE_TEST_SUITE_P(TaggedPhotos, ColourTest,
                         ::testing::Values(Fixture{"adobe-rgb.jpg", false, Fixture::Adobe},
                                           Fixture{"display-p3.png", false, Fixture::P3},
                                           Fixture{"linear-16bit.png", true, Fixture::Linear},
                                           Fixture{"linear-16bit.tif", true, Fixture::Linear},
                                           Fixture{"cmyk-tagged.jpg", false, Fixture::CmykTagged},
                                           Fixture{"cmyk-bare.jpg", false, Fixture::CmykBare}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

class KeptProfileTest : public ColourTest {};

// Metadata kept, to a format that stores profiles: the pixels and the profile stay the
// source's own.
TEST_F(KeptProfileTest, JpegAndPngKeepPixelsAndProfile) {
    const std::vector<char> adobe = adobeRgbProfile();
    const std::string source = file("adobe-rgb.png");
    tagged(colourChart(false), adobe).write_to_file(source.c_str());
    auto loaded = imaging::loadImage(source);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const VImage plain = VImage::new_from_file(source.c_str());

    for (auto [name, format, tolerance] :
         {std::tuple{"kept.png", imaging::OutputFormat::Png, 0.0},
          std::tuple{"kept.jpg", imaging::OutputFormat::Jpeg, 12.0}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(imaging::keepsProfile(loaded.value(), format, {}));
        const std::string out = file(name);
        ASSERT_TRUE(imaging::writeImage(loaded.value(), out, format).ok());
        const VImage back = VImage::new_from_file(out.c_str());
        EXPECT_EQ(profileOf(back), adobe);
        // A lossy encoder moves pixels a little; they stay far nearer the source's own
        // values than the sRGB transform's.
        const Errors e = compare(back, plain);
        EXPECT_LE(e.max, tolerance);
        EXPECT_LT(e.mean, 2.0);
        EXPECT_GT(compare(back, reference(source)).mean, 2.0 * e.mean + 1.0);
    }
    // A grey JPEG cannot hold an RGB profile: the colours are transformed first.
    imaging::EncodeOptions grey;
    grey.jpegDepth = imaging::PixelDepth::Grey8;
    EXPECT_FALSE(imaging::keepsProfile(loaded.value(), imaging::OutputFormat::Jpeg, grey));
    EXPECT_FALSE(imaging::keepsProfile(loaded.value(), imaging::OutputFormat::Gif, {}));
}

// libpng refuses some profiles (here: a PCS illuminant other than D50, which lcms2 does not
// mind): the PNG then gets the sRGB transform, tagged sRGB, rather than losing the profile's
// meaning.
TEST_F(KeptProfileTest, PngRefusingTheProfileGetsSrgbPixels) {
    std::vector<char> profile = adobeRgbProfile();
    const unsigned char d65[12] = {0, 0, 0xf3, 0x54, 0, 1, 0, 0, 0, 1, 0x16, 0xcf};
    std::copy(std::begin(d65), std::end(d65), profile.begin() + 68);
    const std::string source = file("odd-illuminant.tif");
    tagged(colourChart(false), profile).write_to_file(source.c_str());
    auto loaded = imaging::loadImage(source);
    ASSERT_TRUE(loaded.ok()) << loaded.error();

    EXPECT_FALSE(imaging::keepsProfile(loaded.value(), imaging::OutputFormat::Png, {}));
    EXPECT_TRUE(imaging::keepsProfile(loaded.value(), imaging::OutputFormat::Jpeg, {}));
    const std::string out = file("kept.png");
    ASSERT_TRUE(imaging::writeImage(loaded.value(), out, imaging::OutputFormat::Png).ok());
    const VImage back = VImage::new_from_file(out.c_str());
    VipsBlob* srgb = VImage::profile_load("srgb");
    size_t size = 0;
    const char* bytes = static_cast<const char*>(vips_blob_get(srgb, &size));
    EXPECT_EQ(profileOf(back), std::vector<char>(bytes, bytes + size));
    vips_area_unref(VIPS_AREA(srgb));
    EXPECT_LE(compare(back, reference(source)).max, 1.0);
}

// An ordinary photo, untagged or tagged with an sRGB profile, keeps its pixels exactly.
TEST_F(KeptProfileTest, SrgbAndUntaggedPhotosAreLeftAlone) {
    const VImage chart = colourChart(false);
    const VImage srgbTagged = chart.icc_transform(
        "srgb", VImage::option()->set("input_profile", "srgb")); // carries libvips' sRGB
    ASSERT_FALSE(profileOf(srgbTagged).empty());
    for (auto [name, image] :
         {std::pair{"untagged.png", chart}, std::pair{"srgb-tagged.png", srgbTagged}}) {
        SCOPED_TRACE(name);
        const std::string source = file(name);
        image.write_to_file(source.c_str());
        auto loaded = imaging::loadImage(source);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const imaging::Image same = imaging::toSrgb(loaded.value());
        const std::string out = file(std::string("out-") + name);
        ASSERT_TRUE(
            imaging::writeImage(imaging::clearMetadata(same), out, imaging::OutputFormat::Png)
                .ok());
        const Errors e = compare(VImage::new_from_file(out.c_str()), image);
        EXPECT_EQ(e.max, 0.0);
    }
}

} // namespace
} // namespace vx::test
