#pragma once

// Inside the imaging layer only: a JPEG's size and EXIF orientation, read with libjpeg-turbo
// from its markers, without libvips and without parsing the whole EXIF block.

#include <cstddef>
#include <optional>

namespace vx::imaging::detail {

class SafeFile;

struct JpegHeader {
    int width = 0; // as stored, before any turn
    int height = 0;
    int orientation = 0; // the EXIF Orientation (1-8) of the first directory, 0 when none
};

// The header of an open JPEG file; nullopt when libjpeg cannot read one (the caller then
// reads the file as it reads any other).
std::optional<JpegHeader> readJpegHeader(const SafeFile& file);

// The Orientation (1-8) in the first directory of an EXIF block as a JPEG's APP1 marker holds
// it ("Exif\0\0" and a TIFF structure), 0 when there is none or the block is damaged.
int exifOrientation(const unsigned char* block, std::size_t size);

} // namespace vx::imaging::detail
