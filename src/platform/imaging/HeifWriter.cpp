#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <libheif/heif.h>
#include <memory>
#include <thread>

// AVIF and HEIC are written through libheif itself rather than libvips' heifsave: libvips 8.14
// passes its effort only to the AV1 encoder (HEVC's x265 ignores it, so a speed would change
// nothing) and leaves the AV1 encoder at four threads whatever the machine has.

namespace vx::imaging::detail {

namespace {

using VI = vips::VImage;

struct HeifFailure {
    std::string reason;
};

void check(const heif_error& error) {
    if (error.code != heif_error_Ok)
        throw HeifFailure{error.message ? error.message : "libheif failed"};
}

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct EncoderRelease {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct ImageRelease {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct HandleRelease {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};

// x265's presets from the slowest (smallest file) to the fastest, one per speed 1-9.
constexpr const char* hevcPresets[] = {"veryslow", "slower",   "slow",      "medium",   "fast",
                                       "faster",   "veryfast", "superfast", "ultrafast"};
// libaom's speeds (0 slowest to 9) for speeds 1-9, the middle at its 6 (libheif's default): its
// 5 takes four times as long for a file no smaller (and 0 is slower still), and it has only
// three speeds above 6, so the last two positions share the fastest.
constexpr int av1Speeds[] = {1, 2, 3, 4, 6, 7, 8, 9, 9};

void setSpeed(heif_encoder* encoder, int speed, bool av1) {
    if (av1) {
        // Every core works on one picture (its tiles and rows).
        check(heif_encoder_set_parameter_integer(encoder, "speed", av1Speeds[speed - 1]));
        const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
        check(heif_encoder_set_parameter_integer(encoder, "threads", cores));
    } else {
        check(heif_encoder_set_parameter_string(encoder, "preset", hevcPresets[speed - 1]));
    }
}

// The picture's 8-bit RGB(A) rows copied into a libheif image, read top to bottom.
std::unique_ptr<heif_image, ImageRelease> heifImage(const VI& rgb) {
    const bool alpha = rgb.bands() == 4;
    heif_image* raw = nullptr;
    check(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            &raw));
    std::unique_ptr<heif_image, ImageRelease> image(raw);
    check(heif_image_add_plane(raw, heif_channel_interleaved, rgb.width(), rgb.height(), 8));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    const std::size_t rowBytes = std::size_t(rgb.width()) * std::size_t(rgb.bands());
    RowReader rows(rgb);
    constexpr int band = 64;
    for (int top = 0; top < rgb.height(); top += band) {
        const int count = std::min(band, rgb.height() - top);
        rows.fetch(top, count);
        for (int y = top; y < top + count; ++y)
            std::copy_n(rows.row(y), rowBytes, plane + std::size_t(y) * std::size_t(stride));
    }
    return image;
}

heif_error writeToFile(heif_context*, const void* data, std::size_t size, void* file) {
    const Status written = static_cast<AtomicFile*>(file)->write(data, size);
    if (written)
        return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
    return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data,
            "the file could not be written"};
}

} // namespace

Status writeHeif(const VI& rgb, AtomicFile& file, const HeifOptions& options, bool av1) {
    const std::string step = av1 ? "AVIF encoder" : "HEIC encoder";
    try {
        std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
        heif_encoder* rawEncoder = nullptr;
        check(heif_context_get_encoder_for_format(
            context.get(), av1 ? heif_compression_AV1 : heif_compression_HEVC, &rawEncoder));
        std::unique_ptr<heif_encoder, EncoderRelease> encoder(rawEncoder);
        check(heif_encoder_set_lossy_quality(encoder.get(), std::clamp(options.quality, 1, 100)));
        setSpeed(encoder.get(), std::clamp(options.speed, 1, 9), av1);

        auto image = heifImage(rgb);
        if (const std::string_view icc = metadataBlob(rgb, VIPS_META_ICC_NAME); !icc.empty())
            check(heif_image_set_raw_color_profile(image.get(), "prof", icc.data(), icc.size()));

        heif_image_handle* rawHandle = nullptr;
        check(heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr,
                                        &rawHandle));
        std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
        if (const std::string_view exif = metadataBlob(rgb, VIPS_META_EXIF_NAME); !exif.empty())
            check(heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(),
                                                 int(exif.size())));
        if (const std::string_view xmp = metadataBlob(rgb, VIPS_META_XMP_NAME); !xmp.empty())
            check(heif_context_add_XMP_metadata(context.get(), handle.get(), xmp.data(),
                                                int(xmp.size())));

        heif_writer writer{1, writeToFile};
        check(heif_context_write(context.get(), &writer, &file));
    } catch (const HeifFailure& f) {
        return failure(file.targetPath(), step, f.reason);
    } catch (const vips::VError& e) {
        return vipsFailure(file.targetPath(), step, e);
    }
    return Status();
}

} // namespace vx::imaging::detail
