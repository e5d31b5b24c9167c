// Small JPEG outputs are encoded by libjpeg-turbo directly; the file must be the one libvips'
// encoder writes for the same picture at the same settings, byte for byte: markers (EXIF rebuilt
// from the picture's fields, XMP, IPTC, profile), their order, quantisation, chroma subsampling
// and Huffman tables.

#include "WriteTestSupport.h"

#include "platform/imaging/AtomicFile.h"
#include "platform/imaging/Writers.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/JpegWriter.h"

#include <cstring>
#include <vips/vips8>

namespace vx::test {
namespace {

using vips::VImage;

enum Meta : unsigned { kNone = 0, kExif = 1, kXmp = 2, kIptc = 4, kProfile = 8, kLargeXmp = 16 };

struct JpegCase {
    const char* label;
    int width;
    int height;
    bool grey;
    int quality;
    unsigned meta;
    bool fromFile = false; // read back from a JPEG at half size, decoded on demand
};

const JpegCase kCases[] = {
    {"one pixel", 1, 1, false, 75, kNone},
    {"odd size", 17, 9, false, 75, kNone},
    {"photo q75", 320, 240, false, 75, kNone},
    {"photo q1", 320, 240, false, 1, kNone},
    {"photo q89 subsampled", 320, 240, false, 89, kNone},
    {"photo q90 full chroma", 320, 240, false, 90, kNone},
    {"photo q100", 320, 240, false, 100, kNone},
    {"grey", 161, 97, true, 75, kNone},
    {"grey q95 with exif", 161, 97, true, 95, kExif},
    {"exif fields", 320, 240, false, 75, kExif},
    {"xmp", 320, 240, false, 75, kXmp},
    {"xmp too large for a marker", 320, 240, false, 75, kLargeXmp},
    {"iptc", 320, 240, false, 75, kIptc},
    {"profile", 320, 240, false, 75, kProfile},
    {"everything", 320, 240, false, 80, kExif | kXmp | kIptc | kProfile},
    {"one megapixel", 1024, 1024, false, 75, kExif},
    {"half-size decode", 320, 240, false, 75, kExif | kProfile, true},
};

class JpegTest : public WriteTest, public ::testing::WithParamInterface<JpegCase> {
protected:
    VImage picture(const JpegCase& c) const {
        VImage xy = VImage::xyz(c.width, c.height);
        VImage noise = VImage::gaussnoise(c.width, c.height, VImage::option()->set("sigma", 30));
        VImage p = c.grey ? (xy[0] * 3 + xy[1] + noise)
                          : (xy[0] * 3 + noise).bandjoin(xy[1] * 2 + noise).bandjoin(noise * 2);
        p = p.cast(VIPS_FORMAT_UCHAR)
                .copy(VImage::option()
                          ->set("interpretation",
                                c.grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB)
                          ->set("xres", 300 / 25.4)
                          ->set("yres", 300 / 25.4));
        p = p.copy_memory();
        if (c.meta & kExif) {
            // A camera's block, then the fields our metadata choices edit.
            VImage withExif = p.copy();
            vips_image_set_string(withExif.get_image(), "exif-ifd0-Make", "Camera Maker");
            vips_image_set_string(withExif.get_image(), "exif-ifd0-Software", "Vellumix Pro");
            vips_image_set_int(withExif.get_image(), VIPS_META_ORIENTATION, 1);
            p = withExif;
        }
        if (c.meta & kXmp) {
            static const char xmp[] =
                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/"
                "1999/02/22-rdf-syntax-ns#\"><rdf:Description xmp:CreateDate=\"2024-05-01\" "
                "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"/></rdf:RDF></x:xmpmeta>";
            vips_image_set_blob_copy(p.get_image(), VIPS_META_XMP_NAME, xmp, sizeof xmp - 1);
        }
        if (c.meta & kLargeXmp) {
            const std::string packet = "<x:xmpmeta>" + std::string(61000, ' ') + "</x:xmpmeta>";
            vips_image_set_blob_copy(p.get_image(), VIPS_META_XMP_NAME, packet.data(),
                                     packet.size());
        }
        if (c.meta & kIptc) {
            static const char iptc[] = "Photoshop 3.0\0008BIM\004\004\0\0\0\0\0\011\034\002\005"
                                       "\0\004Test\0";
            vips_image_set_blob_copy(p.get_image(), VIPS_META_IPTC_NAME, iptc, sizeof iptc - 1);
        }
        if (c.meta & kProfile) {
            VipsBlob* profile = VImage::profile_load("srgb");
            std::size_t size = 0;
            const void* data = vips_blob_get(profile, &size);
            vips_image_set_blob_copy(p.get_image(), VIPS_META_ICC_NAME, data, size);
            vips_area_unref(VIPS_AREA(profile));
        }
        if (c.fromFile)
            p.resize(2).jpegsave(source().c_str(), VImage::option()->set("Q", 95));
        return p;
    }
    std::string source() const { return file("source.jpg"); }
    // The picture as the batch hands it over: read once, top to bottom, as it is encoded.
    VImage halfSizeDecode() const {
        return VImage::new_from_file(
            source().c_str(),
            VImage::option()->set("shrink", 2)->set("access", VIPS_ACCESS_SEQUENTIAL));
    }
};

// Writes `in` with libvips' encoder at `reference` and `ours` (the same picture, or the same
// file decoded again) with ours at `path`: the same bytes or why not.
::testing::AssertionResult sameBytesAsLibvips(const VImage& in, const VImage& ours, int quality,
                                              const std::string& reference,
                                              const std::string& path) {
    in.jpegsave(reference.c_str(),
                VImage::option()->set("Q", quality)->set("optimize_coding", true));
    auto out = imaging::AtomicFile::create(path);
    if (!out)
        return ::testing::AssertionFailure() << out.error();
    if (const imaging::Status written =
            imaging::detail::writeJpegDirectly(ours, out.value(), quality);
        !written)
        return ::testing::AssertionFailure() << written.error();
    if (const imaging::Status committed = out->commit(); !committed)
        return ::testing::AssertionFailure() << committed.error();
    const std::string expected = bytesOf(reference);
    const std::string written = bytesOf(path);
    if (expected.empty() || written != expected)
        return ::testing::AssertionFailure()
               << "the files differ (" << written.size() << " and " << expected.size() << " bytes)";
    return ::testing::AssertionSuccess();
}

TEST_P(JpegTest, WritesLibvipsBytes) {
    const JpegCase& c = GetParam();
    VImage in = picture(c);
    if (c.fromFile)
        in = halfSizeDecode();
    ASSERT_TRUE(imaging::detail::writesJpegDirectly(in));
    EXPECT_TRUE(sameBytesAsLibvips(in, c.fromFile ? halfSizeDecode() : in, c.quality,
                                   file("libvips.jpg"), file("ours.jpg")));
    // The picture handed in keeps its own fields (the EXIF block is rebuilt on a copy).
    EXPECT_EQ(vips_image_get_typeof(in.get_image(), VIPS_META_EXIF_NAME) != 0, c.fromFile);
}

// A picture without EXIF of its own gets a block made from its size, resolution and orientation
// alone, which the encoder keeps from one photo to the next: each of these, one after the
// other, has the block libvips makes for it.
TEST_F(WriteTest, JpegBlocksMadeAfreshFollowSizeResolutionAndOrientation) {
    struct Variant {
        const char* label;
        int width, height;
        double dpi;
        const char* unit; // nullptr: no unit field
        int orientation;  // 0: no orientation field
    };
    const Variant variants[] = {
        {"first", 320, 240, 72, "in", 1},
        {"again", 320, 240, 72, "in", 1},
        {"taller", 320, 213, 72, "in", 1},
        {"turned sides", 240, 320, 72, "in", 1},
        {"denser", 320, 240, 300, "in", 1},
        {"centimetres", 320, 240, 300, "cm", 1},
        {"no unit", 320, 240, 300, nullptr, 1},
        {"turned", 320, 240, 300, nullptr, 6},
        {"no orientation", 320, 240, 300, nullptr, 0},
        {"first again", 320, 240, 72, "in", 1},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.label);
        VImage p = VImage::gaussnoise(v.width, v.height, VImage::option()->set("sigma", 30))
                       .cast(VIPS_FORMAT_UCHAR)
                       .copy(VImage::option()->set("xres", v.dpi / 25.4)->set("yres", v.dpi / 25.4))
                       .copy_memory();
        if (v.unit)
            vips_image_set_string(p.get_image(), VIPS_META_RESOLUTION_UNIT, v.unit);
        if (v.orientation != 0)
            vips_image_set_int(p.get_image(), VIPS_META_ORIENTATION, v.orientation);
        EXPECT_TRUE(sameBytesAsLibvips(p, p, 75, file("libvips.jpg"), file("ours.jpg")));
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, JpegTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.label;
    for (char& ch : name)
        if (ch == ' ' || ch == '-')
            ch = '_';
    return name;
});

// Larger pictures, alpha, 16 bits and coded pixels stay with libvips' encoder.
TEST_F(WriteTest, JpegLargeOrUnusualPicturesGoThroughLibvips) {
    const VImage rgb =
        VImage::black(1024, 1025, VImage::option()->set("bands", 3)).cast(VIPS_FORMAT_UCHAR);
    EXPECT_FALSE(imaging::detail::writesJpegDirectly(rgb));
    const VImage small = VImage::black(64, 48, VImage::option()->set("bands", 3));
    EXPECT_TRUE(imaging::detail::writesJpegDirectly(small.cast(VIPS_FORMAT_UCHAR)));
    EXPECT_FALSE(imaging::detail::writesJpegDirectly(small.cast(VIPS_FORMAT_USHORT)));
    EXPECT_FALSE(
        imaging::detail::writesJpegDirectly(small.bandjoin(small[0]).cast(VIPS_FORMAT_UCHAR)));
}

// A damaged source that is decoded on demand fails the write with the decoder's reason and
// leaves no file.
TEST_F(WriteTest, JpegFromDamagedSourceFailsWithoutFile) {
    const std::string source = file("source.jpg");
    VImage::gaussnoise(320, 240).cast(VIPS_FORMAT_UCHAR).jpegsave(source.c_str());
    std::string bytes = bytesOf(source);
    bytes.resize(bytes.size() / 3);
    {
        std::FILE* f = std::fopen(source.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    vips_error_clear();
    const VImage in = VImage::new_from_file(
        source.c_str(), VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail", true));
    const std::string out = file("out.jpg");
    const imaging::Status written = imaging::writeImage(imaging::detail::ImageAccess::wrap(in), out,
                                                        imaging::OutputFormat::Jpeg);
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(names(), std::vector<std::string>{"source.jpg"});
}

} // namespace
} // namespace vx::test
