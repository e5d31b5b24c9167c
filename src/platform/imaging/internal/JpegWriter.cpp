// JPEG for small pictures, encoded here with libjpeg-turbo: the picture is computed on the
// calling thread, band by band, and encoded into memory. libvips' encoder hands every strip from
// its thread pool to a write-behind thread, which costs a small photo more in locking and
// wake-ups than its pixels cost to encode; photos already run side by side on the cores. The
// file is the one libvips writes for the same picture and settings.

#include "platform/imaging/internal/JpegWriter.h"

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/JpegErrorTrap.h"
#include "platform/imaging/internal/VipsCall.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// libvips' own EXIF rebuild, which its encoders call before they write the block: the picture's
// "exif-ifdN-" fields, resolution, size and orientation written into the picture's block (a new
// one when it has none). Exported by libvips, not declared in its public headers.
extern "C" int vips__exif_update(VipsImage* image);

namespace vx::imaging::detail {

namespace {

// The pictures computed on the calling thread alone; the batch has libvips compute those of up
// to a megapixel on one thread too.
constexpr std::uint64_t kMaxDirectPixels = 1u << 20;
// libvips leaves chroma at full resolution from this quality on.
constexpr int kFullChromaQuality = 90;
// libvips leaves out a block too large for one marker.
constexpr std::size_t kMaxMarkerBytes = 65533;
constexpr std::size_t kMaxXmpBytes = 60000;
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";

struct Markers {
    std::string_view exif, xmp, iptc, icc;
};

struct Compressed {
    unsigned char* bytes = nullptr; // malloc'ed by libjpeg's memory destination
    unsigned long size = 0;
    ~Compressed() { std::free(bytes); }
};

void writeMarker(j_compress_ptr cinfo, int marker, std::string_view block) {
    if (!block.empty() && block.size() <= kMaxMarkerBytes)
        jpeg_write_marker(cinfo, marker, reinterpret_cast<const JOCTET*>(block.data()),
                          static_cast<unsigned>(block.size()));
}

// Rows handed to the encoder in bands, as libvips' pipeline computes them: a band's buffers are
// reused for the next, where a region of the whole picture would have every operation allocate
// (and libvips clear) a buffer of the whole picture.
constexpr int kBandRows = 16;

// Fills rows[0, count) with the picture's rows [top, top + count); false when they cannot be
// computed (libvips' error buffer says why).
struct RowSource {
    bool (*fetch)(void* context, int top, int count, JSAMPROW* rows);
    void* context;
};

// Only plain data lives in this frame: libjpeg leaves it by longjmp on an error.
bool compress(const RowSource& source, int width, int height, int bands, int quality,
              const Markers& markers, Compressed& out, char* message, bool* pixelsFailed) {
    jpeg_compress_struct cinfo{};
    JpegErrorTrap error{};
    cinfo.err = error.manager();
    if (setjmp(error.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out.bytes, &out.size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = bands;
    cinfo.in_color_space = bands == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.optimize_coding = TRUE;
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (quality >= kFullChromaQuality)
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    // The EXIF block stands in for the JFIF header, as in libvips' files.
    cinfo.write_JFIF_header = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    writeMarker(&cinfo, JPEG_APP0 + 1, markers.exif);
    writeMarker(&cinfo, JPEG_APP0 + 1, markers.xmp);
    writeMarker(&cinfo, JPEG_APP0 + 13, markers.iptc);
    if (!markers.icc.empty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(markers.icc.data()),
                               static_cast<unsigned>(markers.icc.size()));
    JSAMPROW rows[kBandRows];
    for (int top = 0; top < height; top += kBandRows) {
        const int count = height - top < kBandRows ? height - top : kBandRows;
        if (!source.fetch(source.context, top, count, rows)) {
            *pixelsFailed = true;
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// What libvips' EXIF rebuild reads of a picture that brings no EXIF of its own (no block, no
// "exif-ifd" field, no thumbnail): the block it makes then follows from these alone.
struct FreshExifKey {
    int width = 0, height = 0;
    double xres = 0, yres = 0;
    std::string unit; // the resolution unit field, empty when there is none
    int orientation = 1;
    friend bool operator==(const FreshExifKey&, const FreshExifKey&) = default;
};

std::optional<FreshExifKey> freshExifKey(VipsImage* image) {
    if (vips_image_get_typeof(image, VIPS_META_EXIF_NAME) ||
        vips_image_get_typeof(image, "jpeg-thumbnail-data"))
        return std::nullopt;
    bool exifField = false;
    vips_image_map(
        image,
        [](VipsImage*, const char* name, GValue*, void* found) -> void* {
            if (!vips_isprefix("exif-ifd", name))
                return nullptr;
            *static_cast<bool*>(found) = true;
            return found;
        },
        &exifField);
    if (exifField)
        return std::nullopt;
    FreshExifKey key{image->Xsize, image->Ysize, image->Xres, image->Yres, {}, 1};
    // A field of another type reads as none, as in libvips' rebuild.
    const char* unit = nullptr;
    if (vips_image_get_typeof(image, VIPS_META_RESOLUTION_UNIT)) {
        if (vips_image_get_string(image, VIPS_META_RESOLUTION_UNIT, &unit) == 0)
            key.unit = unit;
        else
            discardVipsText();
    }
    if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) &&
        vips_image_get_int(image, VIPS_META_ORIENTATION, &key.orientation) != 0) {
        key.orientation = 1;
        discardVipsText();
    }
    return key;
}

// The last such block each thread had libvips make: a batch asks for the same one photo after
// photo, and making it (libexif's defaults, then libvips parsing it back into fields) costs
// more than encoding a small photo's header.
struct FreshExif {
    FreshExifKey key;
    std::string block;
};
thread_local std::optional<FreshExif> lastFreshExif;

} // namespace

bool writesJpegDirectly(const vips::VImage& in) {
    if (in.format() != VIPS_FORMAT_UCHAR || in.coding() != VIPS_CODING_NONE ||
        (in.bands() != 1 && in.bands() != 3) || in.width() <= 0 || in.height() <= 0)
        return false;
    return std::uint64_t(in.width()) * std::uint64_t(in.height()) <= kMaxDirectPixels;
}

Status writeJpegDirectly(const vips::VImage& in, AtomicFile& file, int quality) {
    const std::string& path = file.targetPath();
    vips::VImage picture = in;
    std::string_view exif;
    const std::optional<FreshExifKey> fresh = freshExifKey(in.get_image());
    if (fresh && lastFreshExif && lastFreshExif->key == *fresh) {
        exif = lastFreshExif->block;
    } else {
        // A header of its own for the rebuilt EXIF block: the caller's picture keeps its fields.
        try {
            picture = headerCopy(in);
        } catch (const vips::VError& e) {
            return vipsFailure(path, "JPEG encoder", e);
        }
        if (vips__exif_update(picture.get_image()) != 0)
            return vipsFailure(path, "JPEG encoder", vips::VError());
        exif = metadataBlob(picture, VIPS_META_EXIF_NAME);
        if (fresh)
            lastFreshExif = FreshExif{*fresh, std::string(exif)};
    }
    // XMP goes into its marker after its namespace; libvips leaves out a larger packet.
    std::string xmp;
    if (const std::string_view packet = metadataBlob(picture, VIPS_META_XMP_NAME);
        !packet.empty() && packet.size() <= kMaxXmpBytes) {
        xmp.assign(kXmpNamespace, sizeof kXmpNamespace); // with its NUL
        xmp.append(packet);
    }
    const Markers markers{exif, xmp, metadataBlob(picture, VIPS_META_IPTC_NAME),
                          metadataBlob(picture, VIPS_META_ICC_NAME)};

    std::optional<RowReader> reader;
    try {
        reader.emplace(picture);
    } catch (const vips::VError& e) {
        return vipsFailure(path, "decode", e);
    }
    const RowSource source{[](void* context, int top, int count, JSAMPROW* rows) {
                               auto* r = static_cast<RowReader*>(context);
                               try {
                                   r->fetch(top, count);
                               } catch (const vips::VError&) {
                                   return false;
                               }
                               for (int i = 0; i < count; ++i)
                                   rows[i] = const_cast<JSAMPROW>(r->row(top + i));
                               return true;
                           },
                           &*reader};
    Compressed out;
    char message[JMSG_LENGTH_MAX] = {};
    bool pixelsFailed = false;
    if (!compress(source, picture.width(), picture.height(), picture.bands(), quality, markers, out,
                  message, &pixelsFailed))
        return pixelsFailed ? vipsFailure(path, "decode", vips::VError())
                            : failure(path, "JPEG encoder", message);
    return file.write(out.bytes, out.size);
}

} // namespace vx::imaging::detail
