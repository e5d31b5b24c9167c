/*
 * Writes one 8-bit or 1-bit TIFF page through libtiff in strips: setPageTags fills in the page's
 * directory and chooses the strip layout, then writeStrips encodes the rows with that layout. A
 * Palette from paletteOf carries both the colour map and per-pixel indices, so the same palette
 * must be passed to both calls. Photometric tags, predictor and strip height follow the depth and
 * compression in TiffOptions; a 1-bit page is packed from 8-bit grey by a threshold.
 */
#include "platform/imaging/internal/TiffPage.h"

#include <algorithm>
#include <map>

namespace vx::imaging::detail {

namespace {

// Target strip size of 1 MiB (1,048,576 bytes).
constexpr size_t kStripBytes = size_t(1) << 20;

uint16_t tiffCompressionCode(TiffCompression c) {
    switch (c) {
    case TiffCompression::Lzw:
        return COMPRESSION_LZW;
    case TiffCompression::Rle:
        return COMPRESSION_PACKBITS;
    case TiffCompression::Jpeg:
        return COMPRESSION_JPEG;
    case TiffCompression::Fax3:
        return COMPRESSION_CCITTFAX3;
    case TiffCompression::Fax4:
        return COMPRESSION_CCITTFAX4;
    case TiffCompression::None:
        return COMPRESSION_NONE;
    }
    // Reached only for a value outside the listed enumerators; such a page is written
    // uncompressed.
    return COMPRESSION_NONE;
}

// Photometric interpretation and samples per pixel; the colour map of a palette page.
int setColourTags(TIFF* tif, const TiffOptions& options, int bands, const Palette* palette) {
    // Returns the samples per pixel: 1 for mono, grey and palette pages, otherwise the rows' band
    // count.
    switch (options.depth) {
    case PixelDepth::Mono1:
        // Fax convention: 0 is white; readers of CCITT pages expect it.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        return 1;
    case PixelDepth::Grey8:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        return 1;
    case PixelDepth::Palette8:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // Dereferences palette, so a Palette8 page needs one; libtiff takes 16-bit red, green and
        // blue tables, which paletteOf builds with 256 entries each.
        TIFFSetField(tif, TIFFTAG_COLORMAP, palette->red.data(), palette->green.data(),
                     palette->blue.data());
        return 1;
    case PixelDepth::Rgb24:
    case PixelDepth::Argb32:
        if (options.compression == TiffCompression::Jpeg && bands == 3) {
            // Luma/chroma JPEG is what every reader expects of a JPEG-compressed TIFF.
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        }
        if (bands == 4) {
            // The fourth band is declared unassociated alpha, meaning the colour samples are not
            // premultiplied.
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        return bands;
    }
    return bands;
}

void setCompressionTags(TIFF* tif, const TiffOptions& options, int samples) {
    switch (options.compression) {
    case TiffCompression::Jpeg:
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, options.jpegQuality);
        // With the RGB colour mode, libtiff converts the RGB rows it receives into the YCbCr set
        // as photometric.
        if (samples == 3)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        break;
    case TiffCompression::Lzw:
        // Horizontal differencing suits continuous-tone samples; packed bits and palette indices
        // are left without a predictor.
        if (options.depth != PixelDepth::Mono1 && options.depth != PixelDepth::Palette8)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        break;
    default:
        break;
    }
}

} // namespace

// Indices are given in order of first appearance, scanning rows top to bottom, and the scan fails
// when a 257th distinct colour appears. Each channel is scaled by 257 to 16 bits (255 becomes
// 65535, 128 becomes 32896). Only the first three bytes of each pixel form its key, so a fourth
// band does not tell colours apart.
std::optional<Palette> paletteOf(const PageRows& rows) {
    Palette palette;
    palette.red.assign(256, 0);
    palette.green.assign(256, 0);
    palette.blue.assign(256, 0);
    palette.indices.resize(std::size_t(rows.width) * rows.height);
    std::map<uint32_t, uint8_t> index;
    for (uint32_t y = 0; y < rows.height; ++y) {
        const uint8_t* p = rows.row(y);
        for (uint32_t x = 0; x < rows.width; ++x, p += rows.bands) {
            // E.g. red 10, green 20, blue 30 packs to 0x0A141E.
            const uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            auto it = index.find(key);
            if (it == index.end()) {
                if (index.size() == 256)
                    return std::nullopt;
                const auto i = static_cast<uint8_t>(index.size());
                it = index.emplace(key, i).first;
                palette.red[i] = uint16_t(p[0] * 257);
                palette.green[i] = uint16_t(p[1] * 257);
                palette.blue[i] = uint16_t(p[2] * 257);
            }
            palette.indices[std::size_t(y) * rows.width + x] = it->second;
        }
    }
    return palette;
}

StripLayout setPageTags(TIFF* tif, const TiffOptions& options, const PageRows& rows,
                        const Palette* palette, double xDpi, double yDpi, bool laterPage) {
    const bool mono = options.depth == PixelDepth::Mono1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, rows.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows.height);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, mono ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, tiffCompressionCode(options.compression));
    // Resolution tags are written only when both values are positive.
    if (xDpi > 0 && yDpi > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(xDpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(yDpi));
    }
    // Pages after the first are marked as pages of a multi-page document.
    if (laterPage)
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);

    StripLayout layout;
    layout.samples = setColourTags(tif, options, rows.bands, palette);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    setCompressionTags(tif, options, layout.samples);

    // Strips of about a megabyte: libtiff's default of 8 KB is one row of a photo, and a
    // compressor restarted on every row is slower and packs less.
    const size_t rowBytes =
        mono ? (size_t(rows.width) + 7) / 8 : size_t(rows.width) * layout.samples;
    // E.g. an RGB row 4000 pixels wide is 12000 bytes, giving 1048576 / 12000 = 87 rows; JPEG
    // rounds that down to 80; a mono row 2000 pixels wide is 250 bytes, giving 4194 rows.
    uint32_t rowsPerStrip =
        uint32_t(std::max<size_t>(1, kStripBytes / std::max<size_t>(1, rowBytes)));
    if (options.compression == TiffCompression::Jpeg)
        rowsPerStrip = std::max<uint32_t>(16, rowsPerStrip / 16 * 16);
    // Capped at the page height, so a short page becomes a single strip.
    layout.rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, rows.height);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
    return layout;
}

bool writeStrips(TIFF* tif, const PageRows& rows, PixelDepth depth, const Palette* palette,
                 const StripLayout& layout) {
    const bool mono = depth == PixelDepth::Mono1;
    const uint32_t width = rows.width;
    const size_t outLine = mono ? (width + 7) / 8 : size_t(width) * layout.samples;
    std::vector<uint8_t> strip(outLine * layout.rowsPerStrip);
    // s numbers the strips; the last one may hold fewer rows, and only `count` rows' bytes are
    // handed to the encoder.
    for (uint32_t top = 0, s = 0; top < rows.height; top += layout.rowsPerStrip, ++s) {
        const uint32_t count = std::min(layout.rowsPerStrip, rows.height - top);
        for (uint32_t r = 0; r < count; ++r) {
            uint8_t* out = strip.data() + r * outLine;
            const uint8_t* in = rows.row(top + r);
            if (mono) {
                // Cleared first because bits are ORed in; a value below 128 sets its bit (black
                // under min-is-white), most significant bit first, so x = 0 sets 0x80 of byte 0
                // and x = 9 sets 0x40 of byte 1.
                std::fill(out, out + outLine, 0);
                for (uint32_t x = 0; x < width; ++x)
                    if (in[x] < 128) // black
                        out[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else if (palette) {
                // Palette rows come from the page-wide index array, not from `in`.
                std::copy_n(palette->indices.data() + size_t(top + r) * width, width, out);
            } else {
                std::copy_n(in, outLine, out);
            }
        }
        if (TIFFWriteEncodedStrip(tif, s, strip.data(), tmsize_t(outLine * count)) < 0)
            return false;
    }
    return true;
}

} // namespace vx::imaging::detail
