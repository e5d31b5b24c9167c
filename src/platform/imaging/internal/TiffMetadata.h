#pragma once

// Inside the imaging layer only: the metadata a TIFF page carries, from the picture's own
// blocks as the metadata choice left them (a picture without them writes none).

#include "platform/imaging/Conversion.h"

#include <cstdint>
#include <tiffio.h>
#include <vips/vips8>

namespace vx::imaging::detail {

// Where the page's EXIF and GPS directories went (0: none written).
struct ExifDirectories {
    std::uint64_t exif = 0;
    std::uint64_t gps = 0;
};

// Writes the EXIF and GPS directories of the picture's EXIF block for the page about to be
// written (before its own directory, which points at them; libtiff then starts that directory
// afresh). Every tag libtiff knows is copied, except the maker's note, whose offsets point into
// the source's block.
ExifDirectories writeExifDirectories(TIFF* tif, const vips::VImage& image);

// Sets the page's tags for what `image` carries: its ICC profile (colour pages only: a grey,
// palette or 1-bit page's samples are not what an RGB profile describes), XMP packet, IPTC
// record, and from its EXIF block the descriptive tags TIFF itself defines in the page's
// directory (camera make and model, date, artist, copyright, description, software), and the
// links to the directories writeExifDirectories wrote.
void setMetadataTags(TIFF* tif, const vips::VImage& image, PixelDepth depth,
                     const ExifDirectories& directories);

} // namespace vx::imaging::detail
