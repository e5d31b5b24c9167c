#pragma once

// Inside the imaging layer only: editing a photo's EXIF block (libexif) so that the output's
// copy tells the truth about the output.

#include <optional>
#include <string>
#include <string_view>

namespace vx::imaging::detail {

struct ExifEdit {
    bool dropLocation = false; // remove the GPS directory
    int width = 0;             // the output's pixel size, where the block records one
    int height = 0;
    const char* software = nullptr; // the software tag's new text
};

// The block (as libvips holds it: "Exif\0\0" and a TIFF structure) with the orientation set to
// upright, the thumbnail and its directory removed, the pixel dimensions and the software tag
// set, and with dropLocation every GPS tag removed. Nothing when libexif finds no tag in it.
std::optional<std::string> editedExif(std::string_view block, const ExifEdit& edit);

} // namespace vx::imaging::detail
