// Depth conversions and metadata clearing.

#include "WriteTestSupport.h"

#include "platform/imaging/Conversion.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Metadata.h"
#include "platform/imaging/Resize.h"
#include "platform/imaging/Writers.h"
#include "platform/imaging/internal/ImageAccess.h"

#include <set>

namespace vx::test {
namespace {

using namespace vx::imaging;

class DepthConversion : public WriteTest {};

// Reads a converted image back through a lossless PNG.
vips::VImage pixelsOf(const Image& image, const std::string& path) {
    EncodeOptions options;
    options.pngDepth = image.bands() == 4 ? PixelDepth::Argb32 : PixelDepth::Rgb24;
    EXPECT_TRUE(writeImage(image, path, OutputFormat::Png, options).ok());
    return readBack(path);
}

std::set<unsigned> coloursOf(const vips::VImage& rgb) {
    std::set<unsigned> colours;
    const vips::VImage memory = rgb.copy_memory();
    const auto* p = static_cast<const unsigned char*>(memory.data());
    for (int i = 0; i < rgb.width() * rgb.height(); ++i, p += rgb.bands())
        colours.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
    return colours;
}

TEST_F(DepthConversion, EachDepthHoldsWhatItsLayoutAllows) {
    const Image source = photo(64, 64, true);
    struct Case {
        PixelDepth depth;
        int bands;
    };
    for (const Case c :
         {Case{PixelDepth::Mono1, 1}, Case{PixelDepth::Grey8, 1}, Case{PixelDepth::Palette8, 3},
          Case{PixelDepth::Rgb24, 3}, Case{PixelDepth::Argb32, 4}}) {
        SCOPED_TRACE(c.bands);
        auto converted = convertDepth(source, c.depth);
        ASSERT_TRUE(converted.ok()) << converted.error();
        EXPECT_EQ(converted->bands(), c.bands);
        EXPECT_EQ(converted->bitsPerSample(), 8);
        EXPECT_EQ(converted->width(), 64);
        if (c.depth == PixelDepth::Mono1) {
            const vips::VImage back = pixelsOf(converted.value(), file("mono.png"));
            const std::set<unsigned> values = coloursOf(back);
            EXPECT_EQ(values, (std::set<unsigned>{0x000000, 0xffffff}));
        }
        if (c.depth == PixelDepth::Palette8) {
            const vips::VImage back = pixelsOf(converted.value(), file("palette.png"));
            const size_t colours = coloursOf(back).size();
            EXPECT_LE(colours, 256u);
            EXPECT_GT(colours, 16u) << "a photo keeps many shades";
        }
    }
}

// Transparent pixels become white where the layout has no alpha.
TEST_F(DepthConversion, TransparencyIsComposedOntoWhite) {
    const Image source = photo(64, 16, true); // alpha 0 at the left edge
    auto rgb = convertDepth(source, PixelDepth::Rgb24);
    ASSERT_TRUE(rgb.ok());
    const std::vector<double> left = pixelsOf(rgb.value(), file("rgb.png")).getpoint(0, 8);
    EXPECT_EQ(left, (std::vector<double>{255, 255, 255}));
}

// Formats that take 24 bpp keep 24 bpp for a grey picture as well.
TEST_F(DepthConversion, GreyPictureStaysTwentyFourBitsInBmpAndTga) {
    auto grey = convertDepth(photo(32, 8), PixelDepth::Grey8);
    ASSERT_TRUE(grey.ok());
    ASSERT_TRUE(writeImage(grey.value(), file("g.bmp"), OutputFormat::Bmp).ok());
    ASSERT_TRUE(writeImage(grey.value(), file("g.tga"), OutputFormat::Tga).ok());
    EXPECT_EQ(static_cast<unsigned char>(bytesOf(file("g.bmp")).at(28)), 24);
    EXPECT_EQ(static_cast<unsigned char>(bytesOf(file("g.tga")).at(16)), 24);
}

// An 8 x 8 JPEG with an EXIF artist, written at `path` and loaded through the loader.
Result<Image> taggedPhoto(const std::string& path) {
    vips::VImage tagged = vips::VImage::black(8, 8, vips::VImage::option()->set("bands", 3));
    tagged = tagged.copy();
    tagged.set("exif-ifd0-Artist", "Someone (Someone, ASCII, 8 components, 8 bytes)");
    tagged.jpegsave(path.c_str());
    return loadImage(path);
}

TEST_F(DepthConversion, ClearMetadataDropsWhatTheSourceCarried) {
    auto loaded = taggedPhoto(file("tagged.jpg"));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_TRUE(writeImage(loaded.value(), file("kept.jpg"), OutputFormat::Jpeg).ok());
    ASSERT_TRUE(
        writeImage(clearMetadata(loaded.value()), file("cleared.jpg"), OutputFormat::Jpeg).ok());
    // (The JPEG encoder always writes a small EXIF block of its own with the resolution.)
    const auto carried = [](const std::string& path) {
        const vips::VImage back = readBack(path);
        return back.get_typeof("exif-ifd0-Artist") != 0;
    };
    EXPECT_TRUE(carried(file("kept.jpg")));
    EXPECT_FALSE(carried(file("cleared.jpg")));
    Image cleared = clearMetadata(loaded.value());
    EXPECT_EQ(cleared.width(), 8);
    EXPECT_DOUBLE_EQ(cleared.xResolution(), loaded->xResolution());
}

// Resolution and metadata changes copy the picture's header unless the image they are handed
// has a picture of its own that nothing else holds; then they change it in place. Whoever else
// holds the picture keeps it as it was: another image, a picture taken out of one, and the
// result of the same resize, which libvips' operation cache hands out twice.
TEST_F(DepthConversion, HeaderChangesLeaveEveryOtherHolderOfThePictureAsItWas) {
    auto loaded = taggedPhoto(file("tagged.jpg"));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const double dpi = loaded->xResolution();
    const auto picture = [](const Image& image) { return detail::ImageAccess::vips(image); };
    const auto tags = [&](const Image& image) {
        return std::make_pair(picture(image).get_typeof("exif-ifd0-Artist") != 0,
                              picture(image).get_typeof("exif-ifd0-Software") != 0);
    };
    const std::pair<bool, bool> asLoaded{true, false};

    auto first = resize(loaded.value(), 4, 4);
    auto twin = resize(loaded.value(), 4, 4);
    ASSERT_TRUE(first.ok() && twin.ok());
    Image copy = loaded.value();
    copy.setResolution(300, 300);
    first->setResolution(300, 300);
    const Image cleared = clearMetadata(std::move(first).value());
    EXPECT_EQ(tags(cleared), std::make_pair(false, false));
    EXPECT_DOUBLE_EQ(cleared.xResolution(), 300);
    EXPECT_DOUBLE_EQ(copy.xResolution(), 300);
    for (const Image* other : {&loaded.value(), &twin.value()}) {
        EXPECT_DOUBLE_EQ(other->xResolution(), dpi);
        EXPECT_EQ(tags(*other), asLoaded);
    }

    // An image of its own after a first change: the next changes it in place, until its picture
    // has another holder, an image that shares it or the picture taken out of it.
    for (const bool sharedByAnImage : {true, false}) {
        SCOPED_TRACE(sharedByAnImage);
        Image own = twin.value();
        own.setResolution(200, 200);
        const VipsImage* ownPicture = picture(own).get_image();
        Image kept = metadataForOutput(std::move(own), MetadataChoice::KeepAll);
        EXPECT_EQ(picture(kept).get_image(), ownPicture);
        EXPECT_EQ(tags(kept), std::make_pair(true, true));
        const Image sharer = sharedByAnImage ? kept : Image();
        const vips::VImage taken = sharedByAnImage ? vips::VImage() : picture(kept);
        const Image emptied = clearMetadata(std::move(kept));
        EXPECT_NE(picture(emptied).get_image(), ownPicture);
        EXPECT_EQ(tags(emptied), std::make_pair(false, false));
        EXPECT_EQ(sharedByAnImage ? tags(sharer).first : taken.get_typeof("exif-ifd0-Artist") != 0,
                  true);
    }
    EXPECT_EQ(tags(twin.value()), asLoaded);
    EXPECT_DOUBLE_EQ(twin->xResolution(), dpi);
}

// A photo decoded on demand and cleared of its metadata still resamples as a stream: a request
// that lags far behind the decoder, as a thread held up on a busy machine makes, is served from
// the resampler's cache instead of asking the decoder for lines it has passed.
TEST_F(DepthConversion, ClearedStreamedPhotoServesALaggingRequest) {
    const std::string source = file("tall.jpg");
    vips::VImage::black(32, 4000, vips::VImage::option()->set("bands", 3)).jpegsave(source.c_str());
    LoadOptions streamed;
    streamed.sequential = true;
    auto loaded = loadImage(source, streamed);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    auto resized = resize(clearMetadata(loaded.value()), 8, 200);
    ASSERT_TRUE(resized.ok()) << resized.error();

    // The bottom strip first, so the decoder reads to the end, then the top strip.
    VipsRegion* region = vips_region_new(detail::ImageAccess::vips(resized.value()).get_image());
    ASSERT_NE(region, nullptr);
    VipsRect bottom{0, 180, 8, 20};
    VipsRect top{0, 0, 8, 20};
    const bool bottomRead = vips_region_prepare(region, &bottom) == 0;
    const bool topRead = vips_region_prepare(region, &top) == 0;
    g_object_unref(region);
    // Only this test's thread uses libvips here: the buffer holds its reason.
    const std::string reason = vips_error_buffer();
    EXPECT_TRUE(bottomRead) << reason;
    EXPECT_TRUE(topRead) << reason;
}

} // namespace
} // namespace vx::test
