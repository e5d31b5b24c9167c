#include "platform/imaging/internal/WriteSupport.h"

#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsCall.h"

#include <vector>

namespace vx::imaging::detail {

Status failure(const std::string& path, const std::string& step, const std::string& reason) {
    return Status::failure("write \"" + path + "\" (" + step + "): " + reason);
}

Status vipsFailure(const std::string& path, const std::string& step, const vips::VError& error) {
    return failure(path, step, vipsReason(error.what(), "the encoder failed"));
}

std::string_view metadataBlob(const vips::VImage& image, const char* field) {
    const void* data = nullptr;
    size_t size = 0;
    if (!vips_image_get_typeof(image.get_image(), field) ||
        vips_image_get_blob(image.get_image(), field, &data, &size) != 0)
        return {};
    return {static_cast<const char*>(data), size};
}

vips::VImage toSrgb8(const vips::VImage& in, bool keepAlpha, bool allowGrey) {
    vips::VImage x = in;
    if (x.coding() == VIPS_CODING_RAD)
        x = x.rad2float();
    else if (x.coding() == VIPS_CODING_LABQ)
        x = x.LabQ2sRGB();
    VipsInterpretation space = x.guess_interpretation();
    const bool grey = space == VIPS_INTERPRETATION_B_W || space == VIPS_INTERPRETATION_GREY16;
    const VipsInterpretation target =
        grey && allowGrey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    if (space != target || x.format() != VIPS_FORMAT_UCHAR) {
        if (space == VIPS_INTERPRETATION_MULTIBAND || space == VIPS_INTERPRETATION_HISTOGRAM ||
            space == VIPS_INTERPRETATION_FOURIER || space == VIPS_INTERPRETATION_MATRIX) {
            // Untagged bands: take them as they are.
            x = x.copy(vips::VImage::option()->set(
                "interpretation", x.bands() < 3 ? VIPS_INTERPRETATION_B_W : target));
            space = x.interpretation();
        }
        if (space != target)
            x = x.colourspace(target, vips::VImage::option()->set("source_space", space));
        if (x.format() != VIPS_FORMAT_UCHAR)
            x = x.cast(VIPS_FORMAT_UCHAR);
    }
    const int colourBands = target == VIPS_INTERPRETATION_B_W ? 1 : 3;
    if (x.bands() > colourBands + 1)
        x = x.extract_band(0, vips::VImage::option()->set("n", colourBands + 1));
    const bool hasAlpha = x.bands() == colourBands + 1;
    if (keepAlpha && !hasAlpha)
        x = x.bandjoin_const({255});
    else if (!keepAlpha && hasAlpha)
        x = x.flatten(vips::VImage::option()->set("background", std::vector<double>{255}))
                .cast(VIPS_FORMAT_UCHAR);
    // Tagged with its colour space unless it already is: the same picture, one operation less.
    if (x.interpretation() == target)
        return x;
    return x.copy(vips::VImage::option()->set("interpretation", target));
}

RowReader::RowReader(const vips::VImage& image) : image_(image) {
    region_ = vips_region_new(image_.get_image());
    if (!region_)
        throw vips::VError();
}

RowReader::~RowReader() {
    if (region_)
        g_object_unref(region_);
}

void RowReader::fetch(int top, int count) {
    VipsRect rect{0, top, image_.width(), count};
    if (vips_region_prepare(region_, &rect) != 0)
        throw vips::VError();
}

const unsigned char* RowReader::row(int y) const {
    return reinterpret_cast<const unsigned char*>(VIPS_REGION_ADDR(region_, 0, y));
}

std::size_t RowReader::stride() const {
    return VIPS_REGION_LSKIP(region_);
}

Status writeBgrRowsBottomUp(const vips::VImage& rgb, AtomicFile& file, std::size_t rowBytes) {
    vips::VImage pixels;
    try {
        pixels = rgb.copy_memory();
    } catch (const vips::VError& e) {
        return vipsFailure(file.targetPath(), "decode", e);
    }
    const auto* data = static_cast<const unsigned char*>(pixels.data());
    const std::size_t line = std::size_t(rgb.width()) * 3;
    // Rows in batches: one write call per batch rather than per row.
    constexpr int kBatch = 64;
    std::vector<unsigned char> out(rowBytes * kBatch, 0);
    for (int y = rgb.height() - 1; y >= 0;) {
        std::size_t used = 0;
        for (int n = 0; n < kBatch && y >= 0; ++n, --y, used += rowBytes) {
            const unsigned char* in = data + std::size_t(y) * line;
            unsigned char* o = out.data() + used;
            for (std::size_t x = 0; x < line; x += 3) {
                o[x] = in[x + 2];
                o[x + 1] = in[x + 1];
                o[x + 2] = in[x];
            }
        }
        if (Status s = file.write(out.data(), used); !s)
            return s;
    }
    return {};
}

} // namespace vx::imaging::detail
