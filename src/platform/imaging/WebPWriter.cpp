#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>
#include <memory>
#include <webp/mux.h>

namespace vx::imaging::detail {

namespace {

struct BlobUnref {
    void operator()(VipsBlob* b) const { vips_area_unref(VIPS_AREA(b)); }
};
struct MuxDelete {
    void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};
struct DataClear {
    void operator()(WebPData* d) const { WebPDataClear(d); }
};

} // namespace

void writeWebP(const vips::VImage& rgb, vips::VTarget& target, const WebPOptions& options) {
    // Lossless ignores the quality for its pixels (they are exact); libwebp then reads it as
    // how hard to compress, so the slider still trades time for size. libwebp's plain colour
    // conversion, not its sharp one: the sharp one costs half as much time again for a file some
    // 4 % smaller at the same PSNR.
    std::unique_ptr<VipsBlob, BlobUnref> blob(
        rgb.webpsave_buffer(vips::VImage::option()
                                ->set("Q", std::clamp(options.quality, 1, 100))
                                ->set("lossless", options.lossless)));
    std::size_t size = 0;
    auto* data = static_cast<const uint8_t*>(vips_blob_get(blob.get(), &size));

    // libvips adds an EXIF block of its own making (resolution, orientation) to every file, even
    // when asked to strip: a picture that carries none is written without it.
    WebPData bare{nullptr, 0};
    const std::unique_ptr<WebPData, DataClear> bareHeld(&bare);
    if (metadataBlob(rgb, VIPS_META_EXIF_NAME).empty()) {
        const WebPData written{data, size};
        const std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxCreate(&written, 0));
        if (mux && WebPMuxDeleteChunk(mux.get(), "EXIF") == WEBP_MUX_OK &&
            WebPMuxAssemble(mux.get(), &bare) == WEBP_MUX_OK) {
            data = bare.bytes;
            size = bare.size;
        }
    }
    if (vips_target_write(target.get_target(), data, size) != 0 ||
        vips_target_end(target.get_target()) != 0)
        throw vips::VError();
}

} // namespace vx::imaging::detail
