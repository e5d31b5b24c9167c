// PNG without metadata, encoded here: each row gets the filter whose output looks smallest
// (libpng's adaptive heuristic), and the whole filtered picture is compressed in one call by
// libdeflate, which compresses about as well as zlib at its highest levels in a fraction of the
// time. Pictures with metadata to carry go through libvips' encoder.

#include "platform/imaging/internal/PngWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <libdeflate.h>
#include <memory>
#include <vector>

namespace vx::imaging::detail {

namespace {

// The filtered picture is held whole; a larger one goes through libvips' streaming encoder.
constexpr std::size_t kMaxFilteredBytes = std::size_t(1) << 28;
// libdeflate's level 6 compresses photos a little smaller than zlib's 7 (ImageMagick's
// default) in about a third of the time.
constexpr int kDeflateLevel = 6;
constexpr std::size_t kIdatSize = std::size_t(1) << 20;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, std::size_t size) {
    put32(out, uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put32(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Writes the filter byte and the filtered row to out (1 + row.size() bytes); prev is the
// previous raw row (zeros for the first).
void filterRow(const uint8_t* row, const uint8_t* prev, std::size_t size, int bpp,
               std::array<std::vector<uint8_t>, 5>& trial, uint8_t* out) {
    std::array<uint64_t, 5> cost{};
    for (std::size_t i = 0; i < size; ++i) {
        const int a = i >= std::size_t(bpp) ? row[i - bpp] : 0;
        const int b = prev[i];
        const int c = i >= std::size_t(bpp) ? prev[i - bpp] : 0;
        const uint8_t x = row[i];
        const uint8_t f[5] = {x, uint8_t(x - a), uint8_t(x - b), uint8_t(x - ((a + b) >> 1)),
                              uint8_t(x - paeth(a, b, c))};
        for (int k = 0; k < 5; ++k) {
            trial[k][i] = f[k];
            cost[k] += uint64_t(std::abs(int(int8_t(f[k]))));
        }
    }
    const int best = int(std::min_element(cost.begin(), cost.end()) - cost.begin());
    out[0] = uint8_t(best);
    std::copy_n(trial[best].data(), size, out + 1);
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

} // namespace

bool writesPngDirectly(const vips::VImage& in) {
    if (in.format() != VIPS_FORMAT_UCHAR || in.bands() < 1 || in.bands() > 4 || in.width() <= 0 ||
        in.height() <= 0)
        return false;
    // Grey pictures with three bands or colour pictures with one would be told apart by
    // libvips' interpretation; only the plain layouts are taken.
    const VipsInterpretation space = in.interpretation();
    const bool colour = in.bands() >= 3;
    if (colour && space != VIPS_INTERPRETATION_sRGB && space != VIPS_INTERPRETATION_RGB)
        return false;
    if (!colour && space != VIPS_INTERPRETATION_B_W)
        return false;
    const std::size_t filtered = (std::size_t(in.width()) * in.bands() + 1) * in.height();
    if (filtered > kMaxFilteredBytes)
        return false;
    // Profiles, EXIF, XMP and comments are libvips' to write.
    gchar** fields = vips_image_get_fields(in.get_image());
    bool metadata = false;
    for (gchar** f = fields; *f; ++f) {
        const std::string_view name(*f);
        if (name == VIPS_META_ICC_NAME || name == VIPS_META_EXIF_NAME ||
            name == VIPS_META_XMP_NAME || name.substr(0, 12) == "png-comment-")
            metadata = true;
    }
    g_strfreev(fields);
    return !metadata;
}

Status writePng(const vips::VImage& in, AtomicFile& file) {
    const std::string& path = file.targetPath();
    const int width = in.width();
    const int height = in.height();
    const int bpp = in.bands();
    const std::size_t rowSize = std::size_t(width) * bpp;

    std::vector<uint8_t> filtered((rowSize + 1) * height);
    try {
        RowReader reader(in);
        std::vector<uint8_t> prev(rowSize, 0);
        std::array<std::vector<uint8_t>, 5> trial;
        for (auto& t : trial)
            t.resize(rowSize);
        constexpr int kBand = 64;
        for (int top = 0; top < height; top += kBand) {
            const int rows = std::min(kBand, height - top);
            reader.fetch(top, rows);
            for (int y = top; y < top + rows; ++y) {
                const uint8_t* row = reader.row(y);
                filterRow(row, prev.data(), rowSize, bpp, trial,
                          filtered.data() + std::size_t(y) * (rowSize + 1));
                std::copy_n(row, rowSize, prev.data());
            }
        }
    } catch (const vips::VError& e) {
        return vipsFailure(path, "decode", e);
    }

    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor)
        return failure(path, "PNG encoder", "out of memory");
    std::vector<uint8_t> packed(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    const std::size_t packedSize = libdeflate_zlib_compress(
        compressor.get(), filtered.data(), filtered.size(), packed.data(), packed.size());
    if (packedSize == 0)
        return failure(path, "PNG encoder", "compression failed");
    filtered = {};

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const uint8_t colourType[5] = {0, 0, 4, 2, 6}; // by band count
    std::vector<uint8_t> head(signature, signature + 8);
    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header.insert(header.end(), {8, colourType[bpp], 0, 0, 0});
    chunk(head, "IHDR", header.data(), header.size());
    // Resolution in pixels per metre, as libvips writes it.
    std::vector<uint8_t> density;
    put32(density, uint32_t(std::lround(in.xres() * 1000)));
    put32(density, uint32_t(std::lround(in.yres() * 1000)));
    density.push_back(1);
    chunk(head, "pHYs", density.data(), density.size());

    std::vector<uint8_t> body;
    body.reserve(packedSize + (packedSize / kIdatSize + 2) * 12);
    for (std::size_t at = 0; at < packedSize; at += kIdatSize)
        chunk(body, "IDAT", packed.data() + at, std::min(kIdatSize, packedSize - at));
    chunk(body, "IEND", nullptr, 0);

    if (Status s = file.write(head.data(), head.size()); !s)
        return s;
    return file.write(body.data(), body.size());
}

} // namespace vx::imaging::detail
