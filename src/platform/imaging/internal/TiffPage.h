#pragma once

// Inside the imaging layer only: the steps of writing one page of a TIFF through libtiff.
// The page's pixels are decoded already, converted to the document's depth.

#include "platform/imaging/Writers.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tiffio.h>
#include <vector>

namespace vx::imaging::detail {

// The decoded pixels of one page, as rows of bands-per-pixel 8-bit samples.
struct PageRows {
    const std::uint8_t* data = nullptr;
    std::size_t lineBytes = 0; // from one row to the next
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bands = 0;

    const std::uint8_t* row(std::uint32_t y) const { return data + std::size_t(y) * lineBytes; }
};

// A palette page: one index per pixel, and the colour map (16-bit entries, as TIFF stores
// them) of at most 256 colours.
struct Palette {
    std::vector<std::uint8_t> indices;
    std::vector<std::uint16_t> red, green, blue;
};

// The palette of an RGB page, or nothing when it has more than 256 colours.
std::optional<Palette> paletteOf(const PageRows& rows);

// How the page's samples are laid out in strips.
struct StripLayout {
    int samples = 0; // per pixel
    std::uint32_t rowsPerStrip = 0;
};

// Sets the tags of the page that libtiff is about to write: size, resolution, the page mark
// (laterPage: not the first), photometric interpretation, colour map, samples, compression
// settings and strip height.
StripLayout setPageTags(TIFF* tif, const TiffOptions& options, const PageRows& rows,
                        const Palette* palette, double xDpi, double yDpi, bool laterPage);

// Encodes the page's pixels strip by strip; false when libtiff fails.
bool writeStrips(TIFF* tif, const PageRows& rows, PixelDepth depth, const Palette* palette,
                 const StripLayout& layout);

} // namespace vx::imaging::detail
