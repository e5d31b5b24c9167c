// Small JPEGs decoded here with libjpeg-turbo. libvips' loader reads a file's markers twice (for
// the header, then again when the first pixel is asked for), parses its EXIF block each time, and
// hands the rows on through a sequential reader and a line cache shared between threads: for a
// photo of a few hundred kilobytes that costs about as much as decoding it. Here the file is
// read whole and decoded in one pass into a memory image, whose header and fields follow the
// rules of libvips' loader, so that everything downstream meets the picture it met before.

#include "platform/imaging/internal/JpegReader.h"

#include "platform/imaging/internal/JpegErrorTrap.h"
#include "platform/imaging/internal/PhotoSource.h"
#include "platform/imaging/internal/SafeFile.h"
#include "platform/imaging/internal/SizeWarnings.h"

#include <algorithm>
#include <cstring>
#include <jerror.h>
#include <memory>
#include <string>
#include <string_view>

namespace vx::imaging::detail {

namespace {

constexpr std::uint64_t kMaxFileBytes = 16u << 20;
constexpr std::uint64_t kMaxPixels = 1u << 20;
// The loader whose image this one stands in for, as it names itself on its images.
constexpr char kLoaderName[] = "jpegload_source";
// libvips' loader fails on this many warnings (damaged data), shows the first one only,
// assembles at most this many ICC chunks, and decodes strips of this many rows.
constexpr long kFatalWarnings = 100;
constexpr int kMaxIccChunks = 100;
constexpr JDIMENSION kStripRows = 8;
constexpr JDIMENSION kRowsPerRead = 16;

// libjpeg's errors and warnings as libvips' loader counts them: the first warning kept, the
// hundredth fatal, trace messages dropped.
struct ReadTrap {
    JpegErrorTrap trap; // first: libjpeg's error manager is at this struct's address
    char firstWarning[JMSG_LENGTH_MAX];

    jpeg_error_mgr* manager() {
        jpeg_error_mgr* err = trap.manager();
        firstWarning[0] = '\0';
        err->emit_message = [](j_common_ptr cinfo, int level) {
            if (level >= 0)
                return;
            const long count = ++cinfo->err->num_warnings;
            if (count == 1)
                (*cinfo->err->format_message)(
                    cinfo, reinterpret_cast<ReadTrap*>(cinfo->err)->firstWarning);
            else if (count >= kFatalWarnings)
                (*cinfo->err->error_exit)(cinfo);
        };
        return err;
    }
};

// The file in memory. Running past its end is an error, as in libvips' loader failing on
// truncation (libjpeg's own memory source would only warn and make up an end of image).
void initSource(j_decompress_ptr) {}

boolean pastTheEnd(j_decompress_ptr cinfo) {
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    if (std::size_t(count) > src->bytes_in_buffer)
        pastTheEnd(cinfo);
    src->next_input_byte += count;
    src->bytes_in_buffer -= std::size_t(count);
}

void termSource(j_decompress_ptr) {}

// One decode: libjpeg's state, at a fixed address for its pointers into it.
struct Decoding {
    jpeg_decompress_struct cinfo;
    ReadTrap error;
    jpeg_source_mgr source;
    bool multiscan;

    ~Decoding() {
        jpeg_destroy_decompress(&cinfo);
        // Shown as libvips' loader shows them when its image goes (quiet where its warnings
        // are turned off).
        if (const long count = error.trap.pub.num_warnings; count > 0) {
            g_log("VIPS", G_LOG_LEVEL_WARNING, "read gave %ld warnings", count);
            g_log("VIPS", G_LOG_LEVEL_WARNING, "VipsJpeg: %s", error.firstWarning);
        }
    }
};

// The frames below call libjpeg and hold only plain data: libjpeg leaves them by longjmp on
// an error, with the reason in the trap.

bool readMarkers(Decoding& d, const unsigned char* data, std::size_t size) {
    d.cinfo.err = d.error.manager();
    if (setjmp(d.error.trap.jump))
        return false;
    jpeg_create_decompress(&d.cinfo);
    d.source.init_source = initSource;
    d.source.fill_input_buffer = pastTheEnd;
    d.source.skip_input_data = skipInput;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = termSource;
    d.source.next_input_byte = data;
    d.source.bytes_in_buffer = size;
    d.cinfo.src = &d.source;
    // EXIF and XMP, ICC profile, IPTC.
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 13, 0xFFFF);
    jpeg_read_header(&d.cinfo, TRUE);
    d.multiscan = jpeg_has_multiple_scans(&d.cinfo);
    return true;
}

// libvips' loader decodes the picture in strips of eight rows from the top, each strip in
// full: the rows decoded here are the same, so that a file cut short fails (or not) alike. The
// decoded size is the reduced size rounded up; the picture keeps it rounded down, and a spare
// row takes what falls outside.
bool decodeRows(Decoding& d, int shrink, VipsImage* out) {
    if (setjmp(d.error.trap.jump))
        return false;
    j_decompress_ptr cinfo = &d.cinfo;
    cinfo->scale_num = 1;
    cinfo->scale_denom = unsigned(shrink);
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != out->Bands)
        ERREXIT(cinfo, JERR_BAD_J_COLORSPACE);
    const JDIMENSION height = JDIMENSION(out->Ysize);
    const std::size_t rowBytes = VIPS_IMAGE_SIZEOF_LINE(out);
    const std::size_t decodedBytes = std::size_t(cinfo->output_width) * out->Bands;
    JSAMPROW spare = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 JDIMENSION(decodedBytes), 1)[0];
    const JDIMENSION strips = (height + kStripRows - 1) / kStripRows;
    const JDIMENSION rows = std::min(cinfo->output_height, strips * kStripRows);
    // Rows as wide as the picture's are decoded in place.
    const bool inPlace = decodedBytes == rowBytes;
    JSAMPROW pointers[kRowsPerRead];
    while (cinfo->output_scanline < rows) {
        const JDIMENSION top = cinfo->output_scanline;
        const JDIMENSION count = inPlace ? std::min(rows - top, kRowsPerRead) : 1;
        for (JDIMENSION i = 0; i < count; ++i)
            pointers[i] = inPlace && top + i < height
                              ? reinterpret_cast<JSAMPROW>(VIPS_IMAGE_ADDR(out, 0, top + i))
                              : spare;
        if (jpeg_read_scanlines(cinfo, pointers, count) == 0)
            ERREXIT(cinfo, JERR_INPUT_EOF);
        if (!inPlace && top < height)
            std::memcpy(VIPS_IMAGE_ADDR(out, 0, top), spare, rowBytes);
    }
    return true;
}

// libjpeg's reason in libvips' words, after the first warning when there was one.
Status jpegFailure(const std::string& path, const char* step, const Decoding& d) {
    std::string reason;
    if (d.error.firstWarning[0])
        reason = std::string("VipsJpeg: ") + d.error.firstWarning + "\n";
    return loadFailure(path, step, reason + "VipsJpeg: " + d.error.trap.message);
}

bool startsWith(const jpeg_saved_marker_ptr marker, std::string_view prefix) {
    return marker->data_length >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), marker->data);
}

// Only a field's first block is kept, as libvips' loader keeps it.
void attachFirst(VipsImage* out, const char* field, const void* data, std::size_t size) {
    if (!vips_image_get_typeof(out, field))
        vips_image_set_blob_copy(out, field, data, size);
}

// An XMP marker: a namespace URL up to a NUL within its first 80 bytes, then the packet.
void attachXmp(VipsImage* out, jpeg_saved_marker_ptr marker) {
    const unsigned char* p = marker->data;
    const std::size_t size = marker->data_length;
    const std::size_t limit = std::min<std::size_t>(80, size - 2);
    std::size_t i = 0;
    while (i < limit && p[i])
        ++i;
    if (!p[i])
        attachFirst(out, VIPS_META_XMP_NAME, p + i + 1, size - i - 1);
}

// The header libvips' loader gives, every field in its order but the size, which depends on
// the scale. Setting the EXIF block has libvips parse it (its fields, resolution, orientation).
void setHeader(VipsImage* out, const jpeg_decompress_struct& cinfo, bool multiscan) {
    vips_image_set_string(out, VIPS_META_LOADER, kLoaderName);

    // JFIF's density, unless it is the 1:1 that says nothing; 72 dpi when there is none, as
    // EXIF's default.
    double xres = 72.0 / 25.4;
    double yres = 72.0 / 25.4;
    if (cinfo.saw_JFIF_marker && cinfo.X_density != 1 && cinfo.Y_density != 1) {
        switch (cinfo.density_unit) {
        case 0: // an aspect ratio only
            if (cinfo.Y_density > 0)
                yres = xres * cinfo.X_density / cinfo.Y_density;
            break;
        case 1:
            xres = cinfo.X_density / 25.4;
            yres = cinfo.Y_density / 25.4;
            vips_image_set_string(out, VIPS_META_RESOLUTION_UNIT, "in");
            break;
        case 2:
            xres = cinfo.X_density / 10.0;
            yres = cinfo.Y_density / 10.0;
            vips_image_set_string(out, VIPS_META_RESOLUTION_UNIT, "cm");
            break;
        default:
            g_log("VIPS", G_LOG_LEVEL_WARNING, "unknown JFIF resolution unit");
            break;
        }
    }
    const bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
    vips_image_init_fields(out, int(cinfo.image_width), int(cinfo.image_height), grey ? 1 : 3,
                           VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                           grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB, xres, yres);
    vips_image_pipelinev(out, VIPS_DEMAND_STYLE_FATSTRIP, static_cast<VipsImage*>(nullptr));

    vips_image_set_int(out, "jpeg-multiscan", multiscan);
    if (multiscan)
        vips_image_set_int(out, "interlaced", 1);
    const bool subsampled = cinfo.max_h_samp_factor > 1 || cinfo.max_v_samp_factor > 1;
    vips_image_set_string(out, "jpeg-chroma-subsample", subsampled ? "4:2:0" : "4:4:4");

    struct Chunk {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
    };
    Chunk icc[kMaxIccChunks];
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        const std::size_t size = m->data_length;
        if (m->marker == JPEG_APP0 + 1 && size > 4) {
            if (startsWith(m, "Exif"))
                attachFirst(out, VIPS_META_EXIF_NAME, m->data, size);
            else if (startsWith(m, "http"))
                attachXmp(out, m);
        } else if (m->marker == JPEG_APP0 + 2 && size > 14 && startsWith(m, "ICC_PROFILE")) {
            // Chunks are numbered from 1; a later one of the same number wins.
            if (const int index = m->data[12] - 1; index >= 0 && index < kMaxIccChunks)
                icc[index] = {m->data + 14, size - 14};
        } else if (m->marker == JPEG_APP0 + 13 && size > 5 && startsWith(m, "Photo")) {
            attachFirst(out, VIPS_META_IPTC_NAME, m->data, size);
            // The misspelt name of older libvips, which its loader sets too.
            attachFirst(out, "ipct-data", m->data, size);
        }
    }
    // The profile is the chunks from the first up to the first one missing.
    std::string profile;
    for (int i = 0; i < kMaxIccChunks && icc[i].data; ++i)
        profile.append(reinterpret_cast<const char*>(icc[i].data), icc[i].size);
    if (!profile.empty())
        vips_image_set_blob_copy(out, VIPS_META_ICC_NAME, profile.data(), profile.size());

    vips_image_set_int(out, VIPS_META_SEQUENTIAL, 1);
}

} // namespace

bool decodesJpegDirectly(std::uint64_t fileBytes, int width, int height, int shrink) {
    if (fileBytes > kMaxFileBytes || width < 1 || height < 1 ||
        (shrink != 1 && shrink != 2 && shrink != 4 && shrink != 8))
        return false;
    const std::uint64_t w = std::uint64_t(width / shrink);
    const std::uint64_t h = std::uint64_t(height / shrink);
    return w >= 1 && h >= 1 && w * h <= kMaxPixels;
}

Result<vips::VImage> readJpegDirectly(const SafeFile& file,
                                      const std::function<int(bool turned)>& shrinkFor,
                                      bool* declined) {
    const std::string& path = file.path();
    const auto decline = [&] {
        *declined = true;
        return loadFailure(path, "decode", "not a JPEG for the direct decoder");
    };
    *declined = false;
    // libvips' warnings (its EXIF parser's, and this decoder's in its loader's words) go where
    // those of its loaders go: the handler that keeps them quiet when libvips' are turned off.
    const SizeWarnings warnings;
    if (file.size() > kMaxFileBytes)
        return decline();
    auto bytes = file.readAll();
    if (!bytes)
        return bytes.status();
    const auto d = std::make_unique<Decoding>();
    if (!readMarkers(*d, bytes->data(), bytes->size()))
        return jpegFailure(path, "read header", *d);
    const jpeg_decompress_struct& cinfo = d->cinfo;
    if (cinfo.out_color_space != JCS_GRAYSCALE && cinfo.out_color_space != JCS_RGB)
        return decline();

    VipsImage* out = vips_image_new_memory();
    if (!out)
        return vipsFailure(path, "decode");
    vips::VImage image(out);
    setHeader(out, cinfo, d->multiscan);
    const int width = int(cinfo.image_width);
    const int height = int(cinfo.image_height);
    const int shrink = shrinkFor(orientationOf(image) >= 5);
    if (!decodesJpegDirectly(bytes->size(), width, height, shrink))
        return decline();
    out->Xsize = width / shrink;
    out->Ysize = height / shrink;
    if (vips_image_write_prepare(out) != 0)
        return vipsFailure(path, "decode");
    if (!decodeRows(*d, shrink, out))
        return jpegFailure(path, "decode", *d);
    return image;
}

} // namespace vx::imaging::detail
