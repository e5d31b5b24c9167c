#include "platform/imaging/internal/RawDecoder.h"

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/SafeFile.h"
#include "platform/imaging/internal/VipsCall.h"

#include <libraw/libraw.h>
#include <memory>
#include <string>

namespace vx::imaging::detail {

namespace {

// LibRaw keeps the whole raw data and a four-channel 16-bit working copy in memory; a
// 100-megapixel back needs well under this.
constexpr unsigned kRawMemoryCapMb = 1024;

// The file's bytes and the LibRaw instance reading them; LibRaw keeps pointers into the
// buffer, so both live together.
struct RawSession {
    std::vector<unsigned char> bytes;
    std::unique_ptr<LibRaw> raw = std::make_unique<LibRaw>();
    int dataErrors = 0;
};

// LibRaw reports damaged or missing data here (and would print it otherwise); a raw file
// that ends early is a failure, not a picture with a black or striped part.
void countDataError(void* data, const char*, const int) {
    ++static_cast<RawSession*>(data)->dataErrors;
}

Result<std::unique_ptr<RawSession>> openRaw(const SafeFile& file, bool* notRaw) {
    *notRaw = false;
    auto bytes = file.readAll();
    if (!bytes)
        return bytes.status();
    auto session = std::make_unique<RawSession>();
    session->bytes = std::move(bytes).value();
    LibRaw& raw = *session->raw;
    raw.set_dataerror_handler(countDataError, session.get());
    raw.imgdata.params.max_raw_memory_mb = kRawMemoryCapMb;
    raw.imgdata.params.use_camera_wb = 1;
    raw.imgdata.params.output_bps = 16;
    raw.imgdata.params.output_color = 1; // sRGB
    int rc = raw.open_buffer(session->bytes.data(), session->bytes.size());
    if (rc == LIBRAW_FILE_UNSUPPORTED || rc == LIBRAW_IO_ERROR) {
        *notRaw = true;
        return loadFailure(file.path(), "identify", "not a camera raw file");
    }
    if (rc != LIBRAW_SUCCESS)
        return loadFailure(file.path(), "read raw header", libraw_strerror(rc));
    return session;
}

// Size of the developed picture: the flip of the raw swaps the sides.
std::pair<int, int> outputSize(const LibRaw& raw) {
    const auto& s = raw.imgdata.sizes;
    int w = s.iwidth ? s.iwidth : s.width;
    int h = s.iheight ? s.iheight : s.height;
    if (s.pixel_aspect > 0 && s.pixel_aspect != 1.0) {
        if (s.pixel_aspect < 1)
            h = static_cast<int>(h / s.pixel_aspect + 0.5);
        else
            w = static_cast<int>(w * s.pixel_aspect + 0.5);
    }
    if (s.flip & 4)
        std::swap(w, h);
    return {w, h};
}

} // namespace

Result<RawHeader> probeRaw(const SafeFile& file, bool* notRaw) {
    auto session = openRaw(file, notRaw);
    if (!session)
        return session.status();
    auto [w, h] = outputSize(*session.value()->raw);
    return RawHeader{w, h};
}

Result<vips::VImage> decodeRaw(const SafeFile& file, std::uint64_t pixelLimit, bool* notRaw) {
    auto opened = openRaw(file, notRaw);
    if (!opened)
        return opened.status();
    RawSession& session = *opened.value();
    LibRaw& raw = *session.raw;

    const auto& s = raw.imgdata.sizes;
    const std::uint64_t rawPixels = std::uint64_t(s.raw_width) * s.raw_height;
    auto [w, h] = outputSize(raw);
    const std::uint64_t pixels = std::uint64_t(w) * std::uint64_t(h);
    if (w <= 0 || h <= 0)
        return loadFailure(file.path(), "size check", "no picture size in raw header");
    if (pixels > pixelLimit || rawPixels > 2 * pixelLimit)
        return loadFailure(file.path(), "size check",
                           std::to_string(w) + " x " + std::to_string(h) +
                               " pixels is over the limit of " + std::to_string(pixelLimit));

    int rc = raw.unpack();
    if (rc != LIBRAW_SUCCESS)
        return loadFailure(file.path(), "decode raw", libraw_strerror(rc));
    if (session.dataErrors > 0)
        return loadFailure(file.path(), "decode raw", "damaged or truncated raw data");
    rc = raw.dcraw_process();
    if (rc != LIBRAW_SUCCESS)
        return loadFailure(file.path(), "develop raw", libraw_strerror(rc));
    int errc = 0;
    libraw_processed_image_t* mem = raw.dcraw_make_mem_image(&errc);
    if (!mem)
        return loadFailure(file.path(), "develop raw", libraw_strerror(errc));
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> guard(
        mem, LibRaw::dcraw_clear_mem);
    if (mem->type != LIBRAW_IMAGE_BITMAP || (mem->colors != 1 && mem->colors != 3) ||
        (mem->bits != 8 && mem->bits != 16))
        return loadFailure(file.path(), "develop raw", "unexpected developed image layout");

    const VipsBandFormat format = mem->bits == 16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    VipsImage* out = vips_image_new_from_memory_copy(mem->data, mem->data_size, mem->width,
                                                     mem->height, mem->colors, format);
    if (!out)
        return loadFailure(file.path(), "develop raw", vipsReason(nullptr));
    vips::VImage image(out);
    VipsInterpretation interpretation =
        mem->colors == 3 ? (mem->bits == 16 ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB)
                         : (mem->bits == 16 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W);
    image = image.copy(vips::VImage::option()->set("interpretation", interpretation));
    return image;
}

} // namespace vx::imaging::detail
