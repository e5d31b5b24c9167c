#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>
#include <memory>
#include <string_view>
#include <vector>

// JPEG XL is written through libjxl itself rather than libvips' jxlsave: libvips 8.14 writes
// neither EXIF nor XMP into the file, and libjxl keeps them in boxes beside the code stream.

namespace vx::imaging::detail {

namespace {

using VI = vips::VImage;

struct JxlFailure {
    std::string reason;
};

struct EncoderDestroy {
    void operator()(JxlEncoder* e) const { JxlEncoderDestroy(e); }
};
struct RunnerDestroy {
    void operator()(void* r) const { JxlThreadParallelRunnerDestroy(r); }
};

void check(JxlEncoderStatus status, JxlEncoder* encoder, const char* what) {
    if (status == JXL_ENC_SUCCESS)
        return;
    std::string reason = std::string(what) + " failed";
    switch (JxlEncoderGetError(encoder)) {
    case JXL_ENC_ERR_OOM:
        reason += ": out of memory";
        break;
    case JXL_ENC_ERR_BAD_INPUT:
        reason += ": the picture or its profile was refused";
        break;
    case JXL_ENC_ERR_NOT_SUPPORTED:
        reason += ": not supported by this libjxl";
        break;
    default:
        break;
    }
    throw JxlFailure{reason};
}

// The Butteraugli distance for a quality, on the curve cjxl and libvips use, so that a quality
// gives the same files as it did through libvips.
float distanceFor(int quality) {
    if (quality >= 30)
        return 0.1f + float(100 - quality) * 0.09f;
    return 6.4f + std::pow(2.5f, float(30 - quality) / 5.0f) / 6.25f;
}

// The "Exif" box holds the offset of the TIFF header within the rest of the box (0 here),
// then the TIFF structure; libvips' block starts with JPEG's "Exif\0\0" marker instead.
std::vector<uint8_t> exifBox(std::string_view block) {
    constexpr std::string_view jpegMarker("Exif\0\0", 6);
    if (block.substr(0, jpegMarker.size()) == jpegMarker)
        block.remove_prefix(jpegMarker.size());
    std::vector<uint8_t> box(4 + block.size(), 0);
    std::memcpy(box.data() + 4, block.data(), block.size());
    return box;
}

void addBox(JxlEncoder* encoder, const char* type, const uint8_t* data, std::size_t size) {
    JxlBoxType boxType;
    std::memcpy(boxType, type, sizeof boxType);
    check(JxlEncoderAddBox(encoder, boxType, data, size, JXL_FALSE), encoder, "adding a box");
}

void describe(JxlEncoder* encoder, const VI& rgb, bool lossless) {
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(rgb.width());
    info.ysize = uint32_t(rgb.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    if (rgb.bands() == 4) {
        info.num_extra_channels = 1;
        info.alpha_bits = 8;
    }
    // Lossy files are coded in XYB; lossless ones keep the samples in their own colours.
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
    check(JxlEncoderSetBasicInfo(encoder, &info), encoder, "describing the picture");

    if (const std::string_view icc = metadataBlob(rgb, VIPS_META_ICC_NAME); !icc.empty()) {
        check(JxlEncoderSetICCProfile(encoder, reinterpret_cast<const uint8_t*>(icc.data()),
                                      icc.size()),
              encoder, "attaching the colour profile");
    } else {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        check(JxlEncoderSetColorEncoding(encoder, &srgb), encoder, "setting sRGB");
    }
}

// EXIF and XMP go in boxes ahead of the picture's data, so readers find them near the start.
void addMetadata(JxlEncoder* encoder, const VI& rgb) {
    const std::string_view exif = metadataBlob(rgb, VIPS_META_EXIF_NAME);
    const std::string_view xmp = metadataBlob(rgb, VIPS_META_XMP_NAME);
    if (exif.empty() && xmp.empty())
        return;
    check(JxlEncoderUseBoxes(encoder), encoder, "using boxes");
    if (!exif.empty()) {
        const std::vector<uint8_t> box = exifBox(exif);
        addBox(encoder, "Exif", box.data(), box.size());
    }
    if (!xmp.empty())
        addBox(encoder, "xml ", reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size());
    JxlEncoderCloseBoxes(encoder);
}

void addFrame(JxlEncoder* encoder, const VI& pixels, const JxlOptions& options) {
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    if (!settings)
        throw JxlFailure{"no frame settings"};
    check(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT,
                                           std::clamp(options.effort, 3, 9)),
          encoder, "setting the effort");
    if (options.lossless)
        check(JxlEncoderSetFrameLossless(settings, JXL_TRUE), encoder, "setting lossless");
    else
        check(
            JxlEncoderSetFrameDistance(settings, distanceFor(std::clamp(options.quality, 1, 100))),
            encoder, "setting the quality");
    const JxlPixelFormat format{uint32_t(pixels.bands()), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    const std::size_t bytes =
        std::size_t(pixels.width()) * std::size_t(pixels.height()) * std::size_t(pixels.bands());
    check(JxlEncoderAddImageFrame(settings, &format, pixels.data(), bytes), encoder,
          "adding the picture");
}

// Encodes into the file; a failed write is the file's own status.
Status writeOutput(JxlEncoder* encoder, AtomicFile& file) {
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        uint8_t* next = buffer.data();
        std::size_t room = buffer.size();
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &room);
        if (status != JXL_ENC_SUCCESS && status != JXL_ENC_NEED_MORE_OUTPUT)
            check(status, encoder, "encoding");
        if (Status written = file.write(buffer.data(), buffer.size() - room); !written)
            return written;
        if (status == JXL_ENC_SUCCESS)
            return Status();
    }
}

} // namespace

Status writeJxl(const VI& rgb, AtomicFile& file, const JxlOptions& options) {
    const std::string step = "JPEG XL encoder";
    try {
        // libjxl takes the whole picture at once.
        const VI pixels = rgb.copy_memory();
        std::unique_ptr<JxlEncoder, EncoderDestroy> encoder(JxlEncoderCreate(nullptr));
        std::unique_ptr<void, RunnerDestroy> runner(
            JxlThreadParallelRunnerCreate(nullptr, std::size_t(vips_concurrency_get())));
        if (!encoder || !runner)
            throw JxlFailure{"out of memory"};
        check(JxlEncoderSetParallelRunner(encoder.get(), JxlThreadParallelRunner, runner.get()),
              encoder.get(), "starting threads");
        addMetadata(encoder.get(), pixels);
        describe(encoder.get(), pixels, options.lossless);
        addFrame(encoder.get(), pixels, options);
        JxlEncoderCloseInput(encoder.get());
        return writeOutput(encoder.get(), file);
    } catch (const JxlFailure& f) {
        return failure(file.targetPath(), step, f.reason);
    } catch (const vips::VError& e) {
        return vipsFailure(file.targetPath(), step, e);
    }
}

} // namespace vx::imaging::detail
