// The direct decoder of small JPEGs stands in for libvips' JPEG loader: for every kind of JPEG it
// takes, the same pixels and the same header fields in the same order as libvips' loader gives
// at the same scale; where the loader fails, it fails with the same reason, and what it does
// not take still loads through libvips.

#include "Fixtures.h"

#include "platform/imaging/Loader.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/JpegReader.h"
#include "platform/imaging/internal/SafeFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <vips/vips8>

using namespace vx::imaging;
using vips::VImage;

namespace {

// Each test gets its own temporary folder, and file() turns a bare name into a path inside it, so
// writing "photo.jpg" again in a later case overwrites the earlier one.
class JpegReaderTest : public vx::test::ImagingFileTest {};

using Bytes = std::vector<unsigned char>;

// A textured picture (gradients and noise) saved by libvips without metadata.
Bytes encode(int width, int height, int bands, vips::VOption* options) {
    // Called before the first VImage is built, because encode can run in a test before any loader
    // call has brought libvips up.
    detail::ensureVipsStarted();
    // xyz gives a two-band picture where every pixel holds its own x and y, which the next lines
    // scale into colour ramps.
    VImage xy = VImage::xyz(width, height);
    // Red ramps 0..255 across the width, green down the height, blue along the diagonal: for
    // 640x480 at (320, 240) that is 127.5, 127.5 and 560 * 127 / 640 = 111.1.
    VImage picture = (xy[0] * (255.0 / width))
                         .bandjoin(xy[1] * (255.0 / height))
                         .bandjoin((xy[0] + xy[1]) * (127.0 / width));
    // Noise of sigma 14 is added to every band so the encoder has real detail to code. The first
    // `bands` bands are kept, cast to 8-bit and tagged B_W for one band, so a grey JPEG is
    // written, or sRGB otherwise.
    picture =
        (picture + VImage::gaussnoise(width, height, VImage::option()->set("sigma", 14.0)))
            .extract_band(0, VImage::option()->set("n", bands))
            .cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", bands == 1 ? VIPS_INTERPRETATION_B_W
                                                                     : VIPS_INTERPRETATION_sRGB));
    // strip is set on the caller's option list before the save, so the file carries no EXIF, XMP
    // or ICC of its own and each case adds exactly the segments it lists.
    VipsBlob* blob = picture.jpegsave_buffer(options->set("strip", true));
    std::size_t size = 0;
    // The blob owns the encoded bytes. They are copied out before the unref below releases it, so
    // the returned vector does not depend on libvips.
    const auto* data = static_cast<const unsigned char*>(vips_blob_get(blob, &size));
    Bytes bytes(data, data + size);
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

// A marker segment: 0xFF, the marker, the length and `payload`.
Bytes segment(int marker, const Bytes& payload) {
    // The length field counts itself but not the 0xFF and marker bytes: a 14-byte payload gives
    // 16. It has only 16 bits, so payloads stay at or below 65533 bytes; the largest ICC chunk
    // here is 12 + 2 + 65519 = 65533.
    const std::size_t length = payload.size() + 2;
    Bytes s = {0xFF, static_cast<unsigned char>(marker), static_cast<unsigned char>(length >> 8),
               static_cast<unsigned char>(length)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A literal's bytes, NULs inside included.
template <std::size_t N> Bytes bin(const char (&s)[N]) {
    // N - 1 drops only the literal's terminating NUL, so bin("JFIF\0\1\1") is 7 bytes with the
    // embedded zero kept, where std::string would stop at it.
    return Bytes(s, s + N - 1);
}

// The left side is taken by value and grown in place, so chains such as a + b + c build one result
// without changing their inputs.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `jpeg` with its APPn segments replaced by `segments`, right after its start of image.
Bytes withSegments(const Bytes& jpeg, const std::vector<Bytes>& segments) {
    // Starting after the two start-of-image bytes, every consecutive APP0..APP15 segment is
    // skipped by its length, including the JFIF segment the encoder writes. A case with no
    // segments therefore has none at all, and at() throws rather than reading past a short file.
    std::size_t at = 2;
    while (jpeg.at(at) == 0xFF && jpeg.at(at + 1) >= 0xE0 && jpeg.at(at + 1) <= 0xEF)
        at += 2 + (std::size_t(jpeg.at(at + 2)) << 8 | jpeg.at(at + 3));
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    for (const Bytes& s : segments)
        out = out + s;
    return out + Bytes(jpeg.begin() + std::ptrdiff_t(at), jpeg.end());
}

// The payload is the identifier and version, the unit byte, both densities as big-endian 16-bit
// numbers and a zero thumbnail size. For example, 300 becomes bytes 1 and 44, and the payload is 7
// + 7 = 14 bytes.
Bytes jfif(int unit, int x, int y) {
    return segment(0xE0, bin("JFIF\0\1\1") + Bytes{static_cast<unsigned char>(unit),
                                                   static_cast<unsigned char>(x >> 8),
                                                   static_cast<unsigned char>(x),
                                                   static_cast<unsigned char>(y >> 8),
                                                   static_cast<unsigned char>(y), 0, 0});
}

// The EXIF block libvips writes for a picture with this orientation and resolution (in inches).
Bytes exif(int orientation) {
    // libvips keeps resolution in pixels per millimetre, so 300 / 25.4 per mm with the unit set to
    // "in" makes the EXIF it writes say 300 per inch.
    detail::ensureVipsStarted();
    VImage tiny = VImage::black(8, 8).copy(
        VImage::option()->set("xres", 300 / 25.4)->set("yres", 300 / 25.4));
    tiny.set(VIPS_META_ORIENTATION, orientation);
    tiny.set(VIPS_META_RESOLUTION_UNIT, "in");
    // Saved without strip, so the orientation and resolution go into an APP1 EXIF segment that the
    // loop below cuts out.
    VipsBlob* blob = tiny.jpegsave_buffer();
    std::size_t size = 0;
    const auto* data = static_cast<const unsigned char*>(vips_blob_get(blob, &size));
    const Bytes jpeg(data, data + size);
    vips_area_unref(VIPS_AREA(blob));
    // The walk goes segment by segment from after the start of image until start of scan, and the
    // first APP1 is returned whole, marker and length included, ready to pass to withSegments.
    for (std::size_t at = 2; jpeg.at(at) == 0xFF && jpeg.at(at + 1) != 0xDA;) {
        const std::size_t length = std::size_t(jpeg.at(at + 2)) << 8 | jpeg.at(at + 3);
        if (jpeg.at(at + 1) == 0xE1)
            return Bytes(jpeg.begin() + std::ptrdiff_t(at),
                         jpeg.begin() + std::ptrdiff_t(at + 2 + length));
        at += 2 + length;
    }
    // A nonfatal failure is recorded and an empty segment returned, so the case still runs but the
    // test is reported as failed.
    ADD_FAILURE() << "libvips wrote no EXIF block";
    return {};
}

// An APP1 holding the XMP namespace identifier, a NUL and a minimal xmpmeta packet, which one case
// expects libvips to report as xmp-data.
Bytes xmp() {
    return segment(0xE1,
                   bin("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"));
}

// An APP13 segment starting with the Photoshop identifier, which the EXIF, XMP and IPTC case
// expects libvips to report as iptc-data.
Bytes iptc() {
    return segment(0xED,
                   bin("Photoshop 3.0\0008BIM\4\4\0\0\0\0\0\x0b") + bin("\x1c\x02\x78\0\6Sunset"));
}

// Chunk `number` of `count` of an ICC profile, holding `size` bytes of `fill`.
Bytes iccChunk(int number, int count, std::size_t size, unsigned char fill) {
    // The payload is the identifier, the chunk's 1-based number and the total count, then plain
    // fill bytes rather than a real profile. Only the reassembled blob is compared, so the fill
    // values show whether chunks were joined in number order.
    return segment(
        0xE2, bin("ICC_PROFILE\0") +
                  Bytes{static_cast<unsigned char>(number), static_cast<unsigned char>(count)} +
                  Bytes(size, fill));
}

// A missing field, or one that is not a blob, makes the getter return nonzero and gives an empty
// vector. The data stays owned by the image and is copied here.
Bytes blobOf(VipsImage* image, const char* field) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (vips_image_get_blob(image, field, &data, &size) != 0)
        return {};
    const auto* p = static_cast<const unsigned char*>(data);
    return Bytes(p, p + size);
}

// The array is NULL-terminated and must be freed with g_strfreev. Its order is the order libvips
// stored the fields in, which expectSameImage requires to match.
std::vector<std::string> fieldsOf(VipsImage* image) {
    std::vector<std::string> names;
    gchar** fields = vips_image_get_fields(image);
    for (gchar** f = fields; *f; ++f)
        names.emplace_back(*f);
    g_strfreev(fields);
    return names;
}

// Every field of `ours` as libvips' loader set it on `theirs`, in the same order (the file name
// aside: libvips' comes from its source), and the same pixels.
void expectSameImage(const VImage& ours, const VImage& theirs) {
    // The name lists are compared first, so a missing, extra or reordered field fails before any
    // value is read.
    VipsImage* a = ours.get_image();
    VipsImage* b = theirs.get_image();
    const std::vector<std::string> names = fieldsOf(b);
    ASSERT_EQ(fieldsOf(a), names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const char* field = name.c_str();
        const GType type = vips_image_get_typeof(b, field);
        ASSERT_EQ(vips_image_get_typeof(a, field), type);
        // filename still has its type checked above; only its value is skipped.
        if (name == "filename")
            continue;
        if (type == VIPS_TYPE_BLOB) {
            EXPECT_EQ(blobOf(a, field), blobOf(b, field));
        } else if (type == G_TYPE_DOUBLE) {
            double x = 0, y = 0;
            ASSERT_EQ(vips_image_get_double(a, field, &x), 0);
            ASSERT_EQ(vips_image_get_double(b, field, &y), 0);
            // Doubles must match exactly, not within a tolerance, since both readers should derive
            // them the same way.
            EXPECT_EQ(x, y);
        } else {
            // Every other type is compared through libvips' string form, so ints, strings and
            // enums all go through one path.
            char* x = nullptr;
            char* y = nullptr;
            ASSERT_EQ(vips_image_get_as_string(a, field, &x), 0);
            ASSERT_EQ(vips_image_get_as_string(b, field, &y), 0);
            EXPECT_STREQ(x, y);
            g_free(x);
            g_free(y);
        }
    }
    // Writing to memory computes every pixel of both images. The size check inside the condition
    // keeps memcmp from reading past the shorter buffer.
    std::size_t sizeA = 0, sizeB = 0;
    void* pixelsA = vips_image_write_to_memory(a, &sizeA);
    void* pixelsB = vips_image_write_to_memory(b, &sizeB);
    ASSERT_TRUE(pixelsA && pixelsB);
    EXPECT_EQ(sizeA, sizeB);
    EXPECT_TRUE(sizeA == sizeB && std::memcmp(pixelsA, pixelsB, sizeA) == 0) << "pixels differ";
    g_free(pixelsA);
    g_free(pixelsB);
}

// The reference load uses libjpeg's shrink on load (1, 2, 4 or 8), sequential access and fail_on
// truncated. Since the load is lazy, most decode errors appear only when pixels are requested.
VImage libvipsLoad(const Bytes& bytes, int shrink) {
    vips::VSource source = vips::VSource::new_from_memory(bytes.data(), bytes.size());
    return VImage::jpegload_source(source, VImage::option()
                                               ->set("shrink", shrink)
                                               ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                               ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
}

// libvips' loader's pixels, or its reason for failing.
Result<Bytes> libvipsPixels(const Bytes& bytes, int shrink) {
    // Clearing first makes the reason read below belong to this load alone.
    vips_error_clear(); // the warnings an earlier load left
    try {
        VImage image = libvipsLoad(bytes, shrink);
        // On one thread, as the loader has small pictures computed: with several, libvips at
        // times loses the failure of a file's last strip.
        image.set(VIPS_META_CONCURRENCY, 1);
        std::size_t size = 0;
        // A null result means decoding failed while computing pixels. The error buffer then holds
        // the reason, which is captured and cleared for the next case.
        void* data = vips_image_write_to_memory(image.get_image(), &size);
        if (!data) {
            const std::string reason = vips_error_buffer();
            vips_error_clear();
            return Status::failure(reason);
        }
        Bytes pixels(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        g_free(data);
        return pixels;
    } catch (const vips::VError& e) {
        vips_error_clear();
        return Status::failure(e.what());
    }
}

// When there is no newline, find gives npos and the whole text is kept. Only first lines are
// compared, because the error buffer can hold further lines.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The direct decoder on a file, at 1/shrink; *turned tells what it was told of the picture.
Result<VImage> readDirectly(const std::string& path, int shrink, bool* declined,
                            bool* turned = nullptr) {
    // A file that cannot be opened returns the open failure as the result, without asking the
    // decoder anything.
    auto opened = detail::SafeFile::open(path);
    if (!opened)
        return opened.status();
    // The decoder calls the lambda to learn the shrink, passing a flag that the first test checks
    // equals libvips' orientation swap, i.e. whether width and height trade places.
    return detail::readJpegDirectly(
        opened.value(),
        [&](bool t) {
            if (turned)
                *turned = t;
            return shrink;
        },
        declined);
}

// There is no null check, so this is only used after the direct result has been asserted good.
Bytes pixelsOf(const VImage& image) {
    std::size_t size = 0;
    void* data = vips_image_write_to_memory(image.get_image(), &size);
    Bytes bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    g_free(data);
    return bytes;
}

} // namespace

TEST_F(JpegReaderTest, SamePixelsAndFieldsAsLibvipsLoader) {
    struct Case {
        const char* label;
        int width, height, bands;
        vips::VOption* save;
        std::vector<Bytes> segments;
        int shrink;
        std::vector<const char*> fields; // the fields the case is about, which must be there
    };
    // A lambda rather than one shared option list, because encode adds strip to the list it is
    // given and each case needs its own list.
    const auto options = [] { return VImage::option()->set("Q", 85); };
    const std::vector<Case> cases = {
        {"RGB 4:2:0, JFIF in inches",
         640,
         480,
         3,
         options(),
         {jfif(1, 300, 300)},
         2,
         {"resolution-unit"}},
        {"RGB 4:4:4, JFIF in cm, odd size",
         333,
         251,
         3,
         options()->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF),
         {jfif(2, 118, 59)},
         4,
         {"resolution-unit"}},
        {"grey, JFIF aspect ratio, odd size", 203, 149, 1, options(), {jfif(0, 2, 3)}, 8, {}},
        {"progressive, no JFIF, odd size",
         321,
         243,
         3,
         options()->set("interlace", true),
         {},
         2,
         {"jpeg-multiscan", "interlaced"}},
        {"restart intervals, odd size",
         301,
         199,
         3,
         options()->set("restart_interval", 2),
         {},
         8,
         {}},
        {"whole, EXIF orientation 6, XMP, IPTC",
         240,
         180,
         3,
         options(),
         {exif(6), xmp(), iptc()},
         1,
         {"exif-data", "orientation", "xmp-data", "iptc-data"}},
        {"EXIF orientation 8 after JFIF",
         250,
         130,
         3,
         options(),
         {jfif(1, 72, 72), exif(8)},
         2,
         {"exif-data", "orientation", "exif-ifd0-Orientation"}},
        {"ICC in one chunk",
         160,
         120,
         3,
         options(),
         {iccChunk(1, 1, 3000, 0x11)},
         2,
         {"icc-profile-data"}},
        {"ICC in three chunks out of order",
         160,
         120,
         3,
         options(),
         {iccChunk(2, 3, 65000, 0x22), iccChunk(1, 3, 65519, 0x11), iccChunk(3, 3, 500, 0x33)},
         4,
         {"icc-profile-data"}},
        {"ICC with its first chunk missing",
         160,
         120,
         3,
         options(),
         {iccChunk(2, 2, 400, 0x22)},
         2,
         {}},
    };
    // declined starts true so the test can see the decoder clear it. The listed fields are checked
    // on libvips' result, which shows the case really produces the metadata it is named for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes bytes = withSegments(encode(c.width, c.height, c.bands, c.save), c.segments);
        const std::string path = file("photo.jpg");
        vx::test::writeBytes(path, bytes);
        bool declined = true;
        bool turned = false;
        auto ours = readDirectly(path, c.shrink, &declined, &turned);
        ASSERT_FALSE(declined);
        ASSERT_TRUE(ours) << ours.error();
        const VImage theirs = libvipsLoad(bytes, c.shrink);
        for (const char* field : c.fields)
            EXPECT_NE(vips_image_get_typeof(theirs.get_image(), field), 0u) << field;
        // Sizes are rounded down: 333 x 251 at 1/4 expects 83 x 62.
        EXPECT_EQ(ours->width(), c.width / c.shrink);
        EXPECT_EQ(ours->height(), c.height / c.shrink);
        EXPECT_EQ(turned, vips_image_get_orientation_swap(theirs.get_image()) != 0);
        expectSameImage(ours.value(), theirs);
    }
}

// Damaged files fail where libvips' loader fails, with its reason, and load where it loads,
// with its pixels; a CMYK JPEG is left to libvips, and the loader still reduces it.
TEST_F(JpegReaderTest, DamagedFilesAndCmykAsThroughLibvips) {
    // The loop finds the start-of-scan marker, then its length is skipped, leaving `scan` at the
    // first entropy-coded byte.
    const Bytes photo = encode(256, 192, 3, VImage::option()->set("Q", 80));
    std::size_t scan = 2;
    while (!(photo.at(scan) == 0xFF && photo.at(scan + 1) == 0xDA))
        ++scan;
    scan += 2 + (std::size_t(photo.at(scan + 2)) << 8 | photo.at(scan + 3));
    // Entropy-coded bytes changed at `step` intervals, never into a marker.
    const auto scrambled = [&](std::size_t step) {
        Bytes bytes = photo;
        for (std::size_t at = scan + 40; at + 2 < bytes.size(); at += step)
            if (bytes[at] != 0xFF && bytes[at - 1] != 0xFF)
                bytes[at] = static_cast<unsigned char>((bytes[at] * 37 + 11) % 0xFF);
        return bytes;
    };
    // Restart markers after every MCU, each numbered wrong: a warning each.
    Bytes misnumbered = encode(256, 192, 3, VImage::option()->set("restart_interval", 1));
    // Any 0xFF followed by D0..D7 is a restart marker, and adding 4 mod 8 puts each one out of
    // sequence: D0 becomes D4 and D5 becomes D1.
    for (std::size_t at = 0; at + 1 < misnumbered.size(); ++at)
        if (misnumbered[at] == 0xFF && (misnumbered[at + 1] & 0xF8) == 0xD0)
            misnumbered[at + 1] =
                static_cast<unsigned char>(0xD0 | ((misnumbered[at + 1] + 4) & 7));
    // The picture rounded down at 1/8 leaves out the last row of blocks, which libvips' loader
    // then never decodes: a file cut there loads.
    const Bytes tall =
        encode(256, 129, 3, VImage::option()->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
    struct Case {
        const char* label;
        Bytes bytes;
        int shrink;
        const char* reason; // nullptr: loads
    };
    // Failing cases expect the direct error to begin with the path, ": decode: " and the listed
    // reason, and its first line to match libvips' exactly; loading cases expect identical pixels.
    const std::vector<Case> cases = {
        {"truncated", Bytes(photo.begin(), photo.begin() + std::ptrdiff_t(photo.size() * 6 / 10)),
         1, "VipsJpeg: Premature end of input file"},
        {"cut in the blocks a reduced picture leaves out", Bytes(tall.begin(), tall.end() - 30), 8,
         nullptr},
        {"cut in the blocks of the picture's last rows", Bytes(tall.begin(), tall.end() - 30), 1,
         "VipsJpeg: Premature end of input file"},
        {"some corrupt entropy data", scrambled(997), 2, nullptr},
        {"entropy data corrupt throughout", scrambled(5), 1, nullptr},
        {"100 warnings", misnumbered, 1, "VipsJpeg: Corrupt JPEG data: found marker"},
        {"garbage after the start of image",
         Bytes(photo.begin(), photo.begin() + 2) + text("not a marker at all") +
             Bytes(photo.begin() + 2, photo.end()),
         1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = file("damaged.jpg");
        vx::test::writeBytes(path, c.bytes);
        bool declined = true;
        auto direct = readDirectly(path, c.shrink, &declined);
        ASSERT_FALSE(declined);
        auto theirs = libvipsPixels(c.bytes, c.shrink);
        if (c.reason) {
            ASSERT_FALSE(direct);
            ASSERT_FALSE(theirs);
            const std::string prefix = path + ": decode: ";
            ASSERT_EQ(direct.error().rfind(prefix + c.reason, 0), 0u) << direct.error();
            EXPECT_EQ(firstLine(direct.error().substr(prefix.size())), firstLine(theirs.error()));
            continue;
        }
        ASSERT_TRUE(direct) << direct.error();
        ASSERT_TRUE(theirs) << theirs.error();
        EXPECT_EQ(pixelsOf(direct.value()), theirs.value());
    }

    // A uniform four-band picture with value 60, saved as a CMYK JPEG.
    const std::string cmyk = file("cmyk.jpg");
    VImage ink = VImage::black(200, 100, VImage::option()->set("bands", 4)) + 60;
    ink.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK))
        .jpegsave(cmyk.c_str());
    // declined starts false here, the opposite of the cases above, so the test can see the decoder
    // set it when it turns the file away.
    bool declined = false;
    EXPECT_FALSE(readDirectly(cmyk, 2, &declined));
    EXPECT_TRUE(declined);
    LoadOptions reduced;
    // The loaded image is expected to be 100 wide and keep four bands, even though 50 x 25 was
    // asked for a 200 x 100 picture.
    reduced.resizedTo = [](int, int) { return ReducedSize{50, 25}; };
    auto loaded = loadImage(cmyk, reduced);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->width(), 100);
    EXPECT_EQ(loaded->bands(), 4);
}
