// JPEG 2000 through OpenJPEG: a JP2 file or a bare code stream, with a compression ratio.

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <cerrno>
#include <openjpeg.h>
#include <thread>
#include <unistd.h>

namespace vx::imaging::detail {

namespace {

// OpenJPEG's write callback, with the user data pointing at the file descriptor. It loops because
// ::write may accept fewer bytes than asked. An interrupted call (EINTR) is retried. Any other
// error returns (OPJ_SIZE_T)-1 at once, even if some bytes were already written.
OPJ_SIZE_T streamWrite(void* buffer, OPJ_SIZE_T size, void* user) {
    const int fd = *static_cast<int*>(user);
    const char* bytes = static_cast<const char*>(buffer);
    OPJ_SIZE_T done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return static_cast<OPJ_SIZE_T>(-1);
        }
        done += static_cast<OPJ_SIZE_T>(n);
    }
    return done;
}

// Skip callback: it moves relative to the current position and reports the whole offset as
// skipped, or -1 when lseek fails.
OPJ_OFF_T streamSkip(OPJ_OFF_T offset, void* user) {
    const int fd = *static_cast<int*>(user);
    return ::lseek(fd, offset, SEEK_CUR) < 0 ? -1 : offset;
}

// Seek callback: it moves to an absolute position in the file.
OPJ_BOOL streamSeek(OPJ_OFF_T offset, void* user) {
    const int fd = *static_cast<int*>(user);
    return ::lseek(fd, offset, SEEK_SET) < 0 ? OPJ_FALSE : OPJ_TRUE;
}

// Error handler: only the first message is kept, so the reason given names the earliest fault.
// Trailing newlines and spaces are trimmed so the message reads cleanly inside a failure reason.
void keepFirstError(const char* message, void* user) {
    auto* sink = static_cast<std::string*>(user);
    if (sink->empty()) {
        *sink = message;
        while (!sink->empty() && (sink->back() == '\n' || sink->back() == ' '))
            sink->pop_back();
    }
}

void ignoreMessage(const char*, void*) {}

// Any member still null is skipped, so every early return in writeJpeg2000 or encode releases
// exactly what was created. The stream is destroyed first, then the codec, then the image.
struct Owned {
    opj_image_t* image = nullptr;
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    ~Owned() {
        if (stream)
            opj_stream_destroy(stream);
        if (codec)
            opj_destroy_codec(codec);
        if (image)
            opj_image_destroy(image);
    }
};

// An OpenJPEG image of 8-bit components, nullptr when out of memory.
opj_image_t* emptyImage(int width, int height, int bands) {
    // Three entries cover the largest band count the caller allows (1 or 3). Zero-initialising
    // leaves the unused fields at zero.
    opj_image_cmptparm_t parts[3] = {};
    for (int c = 0; c < bands; ++c) {
        parts[c].dx = parts[c].dy = 1;
        parts[c].w = static_cast<OPJ_UINT32>(width);
        parts[c].h = static_cast<OPJ_UINT32>(height);
        parts[c].prec = 8;
        parts[c].sgnd = 0;
    }
    // Three bands are tagged sRGB and one band grey.
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(bands), parts,
                                          bands == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (!image)
        return nullptr;
    // The image area starts at the origin and spans the full picture, matching the component
    // sizes.
    image->x0 = image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    return image;
}

// Copies the picture into the image's component planes, a band of rows at a time. Throws
// vips::VError when the picture cannot be computed.
void copyPixels(const vips::VImage& rgb, opj_image_t& image) {
    const int width = rgb.width();
    const int height = rgb.height();
    const int bands = rgb.bands();
    RowReader reader(rgb);
    // Rows are fetched 64 at a time; for example, a height of 150 fetches 64, 64 and then 22 rows.
    constexpr int chunk = 64;
    for (int top = 0; top < height; top += chunk) {
        const int rows = std::min(chunk, height - top);
        reader.fetch(top, rows);
        for (int y = top; y < top + rows; ++y) {
            const unsigned char* p = reader.row(y);
            for (int c = 0; c < bands; ++c) {
                // Interleaved samples become planar: sample c of pixel x goes to plane c at index
                // y*width+x. The size_t cast keeps that product from overflowing int.
                OPJ_INT32* out = image.comps[c].data + size_t(y) * width;
                for (int x = 0; x < width; ++x)
                    out[x] = p[x * bands + c];
            }
        }
    }
}

// One quality layer at the ratio (1: lossless), as many resolution levels as the size allows.
opj_cparameters_t encoderParameters(int width, int height, int bands, int rate) {
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    // Rate allocation is on, so tcp_rates[0] is read as a compression ratio; for example, 20 aims
    // at one twentieth of the raw size.
    params.cp_disto_alloc = 1;
    if (rate <= 1) {
        params.tcp_rates[0] = 0; // lossless, reversible 5/3 wavelet
        params.irreversible = 0;
    } else {
        params.tcp_rates[0] = static_cast<float>(rate);
        params.irreversible = 1;
    }
    // The colour transform is applied only to three-band images.
    params.tcp_mct = bands == 3 ? 1 : 0;
    // Every resolution level halves the image; small images allow fewer levels.
    int levels = 1;
    // The level count grows while 2^levels fits the shorter side, capped at 6. A 10-pixel side
    // gives 4 levels, since 2, 4 and 8 fit but 16 does not.
    while (levels < 6 && (1 << levels) <= std::min(width, height))
        ++levels;
    params.numresolution = levels;
    return params;
}

// Encodes the filled image into the file descriptor *fd (which must outlive the call).
Status encode(Owned& owned, int* fd, bool codeStream, opj_cparameters_t& params,
              const std::string& path) {
    std::string error;
    owned.codec = opj_create_compress(codeStream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    if (!owned.codec)
        return failure(path, "JPEG 2000 encoder", "cannot create the encoder");
    opj_set_error_handler(owned.codec, keepFirstError, &error);
    opj_set_warning_handler(owned.codec, ignoreMessage, nullptr);
    opj_set_info_handler(owned.codec, ignoreMessage, nullptr);
    if (!opj_setup_encoder(owned.codec, &params, owned.image))
        return failure(path, "JPEG 2000 encoder", error.empty() ? "bad parameters" : error);
    // Code blocks are encoded in parallel; without the option OpenJPEG uses one core.
    opj_codec_set_threads(owned.codec, int(std::max(1u, std::thread::hardware_concurrency())));

    // A 1 MiB buffered stream; OPJ_FALSE makes it an output stream.
    owned.stream = opj_stream_create(1 << 20, OPJ_FALSE);
    if (!owned.stream)
        return failure(path, "JPEG 2000 encoder", "out of memory");
    // No free function is given, because the descriptor belongs to the AtomicFile.
    opj_stream_set_user_data(owned.stream, fd, nullptr);
    opj_stream_set_write_function(owned.stream, streamWrite);
    opj_stream_set_skip_function(owned.stream, streamSkip);
    opj_stream_set_seek_function(owned.stream, streamSeek);

    // The three calls run in order, and short-circuiting stops at the first failure. The handler's
    // captured message is preferred over the generic reason.
    if (!opj_start_compress(owned.codec, owned.image, owned.stream) ||
        !opj_encode(owned.codec, owned.stream) || !opj_end_compress(owned.codec, owned.stream))
        return failure(path, "JPEG 2000 encoder", error.empty() ? "encoding failed" : error);
    return {};
}

} // namespace

Status writeJpeg2000(const vips::VImage& rgb, AtomicFile& file, bool codeStream, int rate) {
    const std::string& path = file.targetPath();
    const int bands = rgb.bands();
    // Alpha, 16-bit and float images are refused here before any memory is allocated.
    if (rgb.format() != VIPS_FORMAT_UCHAR || (bands != 3 && bands != 1))
        return failure(path, "JPEG 2000 encoder", "needs an 8-bit RGB or grey image");
    // Clamped: zero or a negative rate means lossless (1), and 1000 becomes 512.
    rate = std::clamp(rate, 1, 512);

    Owned owned;
    owned.image = emptyImage(rgb.width(), rgb.height(), bands);
    if (!owned.image)
        return failure(path, "JPEG 2000 encoder", "out of memory");
    try {
        copyPixels(rgb, *owned.image);
    } catch (const vips::VError& e) {
        // A failure to compute the pixels is reported as a decode step, not an encoder failure.
        return vipsFailure(path, "decode", e);
    }
    opj_cparameters_t params = encoderParameters(rgb.width(), rgb.height(), bands, rate);
    int fd = file.descriptor(); // outlives the stream that points at it
    return encode(owned, &fd, codeStream, params, path);
}

} // namespace vx::imaging::detail
