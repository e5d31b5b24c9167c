#pragma once

// Inside the imaging layer only: editing a photo's XMP packet (libxml2) so that the output's
// copy tells the truth about the output.

#include <optional>
#include <string>
#include <string_view>

namespace vx::imaging::detail {

struct XmpEdit {
    bool dropLocation = false; // remove every GPS property
    int width = 0;             // the output's pixel size, where the packet records one
    int height = 0;
};

// The packet with its orientation upright, its embedded thumbnails removed and its pixel
// dimensions those of the output; with dropLocation, every GPS property of the EXIF schemas
// (exif:GPS..., exifEX:GPS...) is gone too, wherever it sits (a location structure included).
// Nothing when the packet is not well-formed XML. No entity is expanded and nothing is fetched.
std::optional<std::string> editedXmp(std::string_view packet, const XmpEdit& edit);

} // namespace vx::imaging::detail
